// The services' bind routine: one dual-stack listener for IPv4 and IPv6 clients, the runtime's
// behaviour for other backlogs, and failures reported with a closed socket.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/soap_bind.hpp"
#include "net.hpp"
#include "soapH.h"

namespace {

using kez::test::connect_loopback;
using kez::test::have_ipv6_loopback;

// Owns a runtime context for one test. The destructor frees the managed objects, then the
// remaining data, then the context with its sockets, so a listener is closed on every way out,
// including a failed ASSERT or a skip.
struct Soap {
    Soap() { soap_init(&s); }
    ~Soap() {
        soap_destroy(&s);
        soap_end(&s);
        soap_done(&s);
    }
    struct soap s;
};

// The tests bind port 0, which lets the system choose a free port, and ask here which one it was.
// The storage type has room for either address family, and the family decides which struct the
// port is read from.
int bound_port(int sk, int* family) {
    struct sockaddr_storage ss;
    socklen_t len = sizeof ss;
    getsockname(sk, reinterpret_cast<struct sockaddr*>(&ss), &len);
    *family = ss.ss_family;
    if (ss.ss_family == AF_INET6) return ntohs(reinterpret_cast<struct sockaddr_in6*>(&ss)->sin6_port);
    return ntohs(reinterpret_cast<struct sockaddr_in*>(&ss)->sin_port);
}

TEST(SoapBind, DualStackListenerAcceptsIpv4AndIpv6) {
    Soap ctx;
    // Has to be set before soap_bind, which applies it to the socket it creates.
    ctx.s.bind_flags = SO_REUSEADDR;
    const int sk = soap_bind(&ctx.s, "0.0.0.0", 0, KEZ_SOAP_BIND_DUAL_STACK_BACKLOG);
    ASSERT_GE(sk, 0) << ctx.s.errnum;
    int family = 0;
    const int port = bound_port(sk, &family);
    // The runtime's own routine would bind an IPv4 socket for "0.0.0.0".
    EXPECT_EQ(family, AF_INET6);

    // The system completes the connection from the listen queue, so connecting first and accepting
    // afterwards works in a single thread.
    const int c4 = connect_loopback(port, AF_INET);
    ASSERT_GE(c4, 0);
    ASSERT_TRUE(soap_valid_socket(soap_accept(&ctx.s)));
    char host[64];
    // An IPv4 client shows up as an IPv4-mapped peer of the IPv6 socket.
    ASSERT_EQ(ctx.s.peer.addr.sa_family, AF_INET6);
    inet_ntop(AF_INET6, &reinterpret_cast<struct sockaddr_in6*>(&ctx.s.peer.storage)->sin6_addr,
              host, sizeof host);
    EXPECT_STREQ(host, "::ffff:127.0.0.1");
    close(c4);
    // Ends the accepted IPv4 connection; the listener stays open for the IPv6 client below.
    soap_closesock(&ctx.s);

    // The skip stands after the IPv4 half, so a machine without IPv6 loopback still checks that
    // part.
    if (!have_ipv6_loopback()) GTEST_SKIP() << "no IPv6 loopback on this machine";
    const int c6 = connect_loopback(port, AF_INET6);
    ASSERT_GE(c6, 0);
    ASSERT_TRUE(soap_valid_socket(soap_accept(&ctx.s)));
    close(c6);
}

TEST(SoapBind, OtherBacklogBindsTheResolvedAddress) {
    Soap ctx;
    // A backlog other than the dual-stack constant leaves the family to the address, here IPv4.
    const int sk = soap_bind(&ctx.s, "127.0.0.1", 0, 5);
    ASSERT_GE(sk, 0);
    int family = 0;
    bound_port(sk, &family);
    EXPECT_EQ(family, AF_INET);
}

TEST(SoapBind, FailuresReturnInvalidSocket) {
    // Stays in scope to the end of the test and so keeps the port occupied for the second bind.
    Soap first;
    const int sk = soap_bind(&first.s, "0.0.0.0", 0, KEZ_SOAP_BIND_DUAL_STACK_BACKLOG);
    ASSERT_GE(sk, 0);
    int family = 0;
    const int port = bound_port(sk, &family);

    Soap second;
    // Address reuse does not help while another socket is listening on the port, so the bind still
    // has to fail.
    second.s.bind_flags = SO_REUSEADDR;
    EXPECT_EQ(soap_bind(&second.s, "0.0.0.0", port, KEZ_SOAP_BIND_DUAL_STACK_BACKLOG),
              SOAP_INVALID_SOCKET);
    EXPECT_EQ(second.s.error, SOAP_TCP_ERROR);
    // The context must not keep the failed socket as its listener, besides returning the invalid
    // value.
    EXPECT_FALSE(soap_valid_socket(second.s.master));

    Soap bad;
    // The top-level name "invalid" is reserved and does not resolve, so this fails at the lookup,
    // before there is an address to bind.
    EXPECT_EQ(soap_bind(&bad.s, "no-such-host.invalid", 0, 5), SOAP_INVALID_SOCKET);
    EXPECT_EQ(bad.s.error, SOAP_TCP_ERROR);
}

}  // namespace

// The runtime reads the program's namespace table.
struct Namespace namespaces[] = {{"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/",
                                  "http://www.w3.org/*/soap-envelope", nullptr},
                                 {nullptr, nullptr, nullptr, nullptr}};
