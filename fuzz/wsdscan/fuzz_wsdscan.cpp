// One connection of kez_wsdscan: the input is everything the client sends (one or more HTTP
// requests, keep-alive permitting), served by the service's own loop on a copy of the listening
// context, as the accept loop hands it to a connection thread. No scanner-control socket is
// connected, so scan operations take their error paths; the job table and the subscriptions
// live on between inputs, as they do in the service. The connection is a real loopback TCP
// socket (its bytes still come from the fuzzer), so the subscriber checks see the peer
// 127.0.0.1: an event can only go to a loopback address, where nothing listens.
//
// Built as fuzz_wsdscan_large (KEZ_FUZZ_FRONT) the input is first what the connection front
// reads off a connection, with the service's bounds: what it refuses goes no further, and only
// the first whole request it accepts is served. Its inputs run to the body bound and a little
// past it, so that the worst the bounds let in is fuzzed for its time.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <new>
#include <string>

#include "common/front.hpp"
#include "fuzz_support.hpp"
#include "soapH.h"
#include "wsdscan/dispatch.hpp"
#include "wsdscan/job_table.hpp"
#include "wsdscan/wsdscan_state.hpp"

namespace {

struct soap *g_listener = nullptr;
int g_accept_fd = -1;
struct sockaddr_in g_accept_addr;

// A connected loopback pair: the service's end in *server, the client's returned.
int loopback_pair(int *server)
{
    *server = -1;
    const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client < 0)
        return -1;
    if (connect(client, reinterpret_cast<struct sockaddr *>(&g_accept_addr), sizeof g_accept_addr) != 0) {
        close(client);
        return -1;
    }
    *server = accept4(g_accept_fd, nullptr, nullptr, SOCK_CLOEXEC);
    return client;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kez::fuzz::init_process();
    g_listener = soap_new2(wsdscan::kBaseMode, wsdscan::kBaseMode);
    KEZ_Init_JobTable(g_listener, wsdscan::kJobSlots);
    g_accept_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    memset(&g_accept_addr, 0, sizeof g_accept_addr);
    g_accept_addr.sin_family = AF_INET;
    g_accept_addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof g_accept_addr;
    if (g_accept_fd < 0 || bind(g_accept_fd, reinterpret_cast<struct sockaddr *>(&g_accept_addr), len) != 0 ||
        listen(g_accept_fd, 4) != 0 ||
        getsockname(g_accept_fd, reinterpret_cast<struct sockaddr *>(&g_accept_addr), &len) != 0)
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
#ifdef KEZ_FUZZ_FRONT
    const kez::front::RequestEnd end = kez::front::request_end(
        std::string(reinterpret_cast<const char *>(data), size), wsdscan::kRequestBodyMax,
        kez::front::Limits().attributes_max);
    if (end.kind != kez::front::RequestEnd::complete)
        return 0;
    size = end.length;
#endif
    int server = -1;
    const int client = loopback_pair(&server);
    struct soap *copy = soap_copy(g_listener);
    if (!copy) {
        close(client);
        close(server);
        return 0;
    }
    copy->socket = server;
    kez::fuzz::feed_set(data, size, size < 512 ? 7 : 1460);
    kez::fuzz::feed_install(copy);
    auto *conn = new (std::nothrow) wsdscan::Connection;
    if (conn) {
        wsdscan::connection_attach(copy, conn);
        soap_serve(copy);
    }
    if (soap_valid_socket(copy->socket))
        soap_force_closesock(copy);
    soap_destroy(copy);
    soap_end(copy);
    copy->user = nullptr;
    soap_free(copy);
    delete conn;
    if (client >= 0)
        close(client);
    return 0;
}
