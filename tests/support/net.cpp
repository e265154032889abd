#include "net.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstdint>

namespace kez::test {

namespace {

// The loopback address of the family (AF_INET or AF_INET6) with the port; its length.
socklen_t loopback_address(int family, int port, struct sockaddr_storage* out) {
    *out = {};
    if (family == AF_INET6) {
        auto* a = reinterpret_cast<struct sockaddr_in6*>(out);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(uint16_t(port));
        a->sin6_addr = in6addr_loopback;
        return sizeof *a;
    }
    auto* a = reinterpret_cast<struct sockaddr_in*>(out);
    a->sin_family = AF_INET;
    a->sin_port = htons(uint16_t(port));
    a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sizeof *a;
}

}  // namespace

int connect_loopback(int port, int family) {
    const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    struct sockaddr_storage a;
    const socklen_t len = loopback_address(family, port, &a);
    if (connect(fd, reinterpret_cast<struct sockaddr*>(&a), len) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int listen_loopback(int family, int port) {
    const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (family == AF_INET6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    struct sockaddr_storage a;
    const socklen_t len = loopback_address(family, port, &a);
    if (bind(fd, reinterpret_cast<struct sockaddr*>(&a), len) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int bound_port(int fd) {
    struct sockaddr_storage a = {};
    socklen_t len = sizeof a;
    if (getsockname(fd, reinterpret_cast<struct sockaddr*>(&a), &len) != 0) return -1;
    if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<struct sockaddr_in6*>(&a)->sin6_port);
    return ntohs(reinterpret_cast<struct sockaddr_in*>(&a)->sin_port);
}

bool can_connect(int port) {
    const int fd = connect_loopback(port);
    if (fd < 0) return false;
    close(fd);
    return true;
}

int free_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    struct sockaddr_storage a;
    const socklen_t len = loopback_address(AF_INET, 0, &a);
    const int port = bind(fd, reinterpret_cast<struct sockaddr*>(&a), len) == 0 ? bound_port(fd) : -1;
    close(fd);
    return port;
}

bool have_ipv6_loopback() {
    const int fd = socket(AF_INET6, SOCK_STREAM, 0);
    if (fd < 0) return false;
    struct sockaddr_storage a;
    const socklen_t len = loopback_address(AF_INET6, 0, &a);
    const bool ok = bind(fd, reinterpret_cast<struct sockaddr*>(&a), len) == 0;
    close(fd);
    return ok;
}

}  // namespace kez::test
