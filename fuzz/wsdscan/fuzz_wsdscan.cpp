// One connection of kez_wsdscan: the input is everything the client sends (one or more HTTP
// requests, keep-alive permitting), served by the service's own loop on a copy of the listening
// context, as the accept loop hands it to a connection thread. No scanner-control socket is
// connected, so scan operations take their error paths; the job table lives on between inputs,
// as it does in the service. The connection has no peer address, so no subscription is kept and
// no event leaves the process.
#include <stddef.h>
#include <stdint.h>

#include <new>

#include "fuzz_support.hpp"
#include "soapH.h"
#include "wsdscan/dispatch.hpp"
#include "wsdscan/job_table.hpp"
#include "wsdscan/wsdscan_state.hpp"

namespace {

struct soap *g_listener = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kez::fuzz::init_process();
    g_listener = soap_new2(wsdscan::kBaseMode, wsdscan::kBaseMode);
    KEZ_Init_JobTable(g_listener, wsdscan::kJobSlots);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    struct soap *copy = soap_copy(g_listener);
    if (!copy)
        return 0;
    kez::fuzz::feed_set(data, size, size < 512 ? 7 : 1460);
    kez::fuzz::feed_install(copy);
    auto *conn = new (std::nothrow) wsdscan::Connection;
    if (conn) {
        wsdscan::connection_attach(copy, conn);
        soap_serve(copy);
    }
    soap_destroy(copy);
    soap_end(copy);
    copy->user = nullptr;
    soap_free(copy);
    delete conn;
    return 0;
}
