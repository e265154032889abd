// The services' bind routine: one dual-stack listener for IPv4 and IPv6 clients, the runtime's
// behaviour for other backlogs, and failures reported with a closed socket.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/soap_bind.hpp"
#include "soapH.h"

namespace {

struct Soap {
    Soap() { soap_init(&s); }
    ~Soap() {
        soap_destroy(&s);
        soap_end(&s);
        soap_done(&s);
    }
    struct soap s;
};

int bound_port(int sk, int* family) {
    struct sockaddr_storage ss;
    socklen_t len = sizeof ss;
    getsockname(sk, reinterpret_cast<struct sockaddr*>(&ss), &len);
    *family = ss.ss_family;
    if (ss.ss_family == AF_INET6) return ntohs(reinterpret_cast<struct sockaddr_in6*>(&ss)->sin6_port);
    return ntohs(reinterpret_cast<struct sockaddr_in*>(&ss)->sin_port);
}

// Connects a client of the given family to the loopback address; -1 when it fails.
int connect_loopback(int family, int port) {
    const int fd = socket(family, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    int rc;
    if (family == AF_INET6) {
        struct sockaddr_in6 a = {};
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(uint16_t(port));
        a.sin6_addr = in6addr_loopback;
        rc = connect(fd, reinterpret_cast<struct sockaddr*>(&a), sizeof a);
    } else {
        struct sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        rc = connect(fd, reinterpret_cast<struct sockaddr*>(&a), sizeof a);
    }
    if (rc != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool have_ipv6_loopback() {
    const int fd = socket(AF_INET6, SOCK_STREAM, 0);
    if (fd < 0) return false;
    struct sockaddr_in6 a = {};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    const bool ok = bind(fd, reinterpret_cast<struct sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

TEST(SoapBind, DualStackListenerAcceptsIpv4AndIpv6) {
    Soap ctx;
    ctx.s.bind_flags = SO_REUSEADDR;
    const int sk = soap_bind(&ctx.s, "0.0.0.0", 0, KEZ_SOAP_BIND_DUAL_STACK_BACKLOG);
    ASSERT_GE(sk, 0) << ctx.s.errnum;
    int family = 0;
    const int port = bound_port(sk, &family);
    // The runtime's own routine would bind an IPv4 socket for "0.0.0.0".
    EXPECT_EQ(family, AF_INET6);

    const int c4 = connect_loopback(AF_INET, port);
    ASSERT_GE(c4, 0);
    ASSERT_TRUE(soap_valid_socket(soap_accept(&ctx.s)));
    char host[64];
    // An IPv4 client shows up as an IPv4-mapped peer of the IPv6 socket.
    ASSERT_EQ(ctx.s.peer.addr.sa_family, AF_INET6);
    inet_ntop(AF_INET6, &reinterpret_cast<struct sockaddr_in6*>(&ctx.s.peer.storage)->sin6_addr,
              host, sizeof host);
    EXPECT_STREQ(host, "::ffff:127.0.0.1");
    close(c4);
    soap_closesock(&ctx.s);

    if (!have_ipv6_loopback()) GTEST_SKIP() << "no IPv6 loopback on this machine";
    const int c6 = connect_loopback(AF_INET6, port);
    ASSERT_GE(c6, 0);
    ASSERT_TRUE(soap_valid_socket(soap_accept(&ctx.s)));
    close(c6);
}

TEST(SoapBind, OtherBacklogBindsTheResolvedAddress) {
    Soap ctx;
    const int sk = soap_bind(&ctx.s, "127.0.0.1", 0, 5);
    ASSERT_GE(sk, 0);
    int family = 0;
    bound_port(sk, &family);
    EXPECT_EQ(family, AF_INET);
}

TEST(SoapBind, FailuresReturnInvalidSocket) {
    Soap first;
    const int sk = soap_bind(&first.s, "0.0.0.0", 0, KEZ_SOAP_BIND_DUAL_STACK_BACKLOG);
    ASSERT_GE(sk, 0);
    int family = 0;
    const int port = bound_port(sk, &family);

    Soap second;
    second.s.bind_flags = SO_REUSEADDR;
    EXPECT_EQ(soap_bind(&second.s, "0.0.0.0", port, KEZ_SOAP_BIND_DUAL_STACK_BACKLOG),
              SOAP_INVALID_SOCKET);
    EXPECT_EQ(second.s.error, SOAP_TCP_ERROR);
    EXPECT_FALSE(soap_valid_socket(second.s.master));

    Soap bad;
    EXPECT_EQ(soap_bind(&bad.s, "no-such-host.invalid", 0, 5), SOAP_INVALID_SOCKET);
    EXPECT_EQ(bad.s.error, SOAP_TCP_ERROR);
}

}  // namespace

// The runtime reads the program's namespace table.
struct Namespace namespaces[] = {{"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/",
                                  "http://www.w3.org/*/soap-envelope", nullptr},
                                 {nullptr, nullptr, nullptr, nullptr}};
