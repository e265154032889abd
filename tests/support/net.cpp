/*
 * Makes, binds and probes the TCP sockets of the tests and hands out port numbers for services. A
 * function that returns a socket leaves it to the caller to close; on failure it closes what it
 * opened and returns -1. free_port combines a lock between test processes with a trial bind, which
 * finds ports held by programs that know nothing of the locks.
 */
#include "net.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <string>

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
        // bind and connect get the size of the family's own structure, not that of the larger
        // storage.
        return sizeof *a;
    }
    auto* a = reinterpret_cast<struct sockaddr_in*>(out);
    a->sin_family = AF_INET;
    a->sin_port = htons(uint16_t(port));
    a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sizeof *a;
}

// True when nobody holds the port on any address of either family.
bool bindable(int port) {
    // A trial bind on the wildcard address of each family, closed again at once, so the answer
    // holds for this moment only. SO_REUSEADDR is left unset, so that the check is the strict one.
    for (const int family : {AF_INET, AF_INET6}) {
        const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            if (family == AF_INET6) continue;  // a host without IPv6
            return false;
        }
        struct sockaddr_storage a = {};
        socklen_t len;
        if (family == AF_INET6) {
            int one = 1;
            // Without this the IPv6 wildcard would cover IPv4 as well, and a holder of the IPv4
            // port would show up in the wrong family's test.
            setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
            auto* a6 = reinterpret_cast<struct sockaddr_in6*>(&a);
            a6->sin6_family = AF_INET6;
            a6->sin6_port = htons(uint16_t(port));
            a6->sin6_addr = in6addr_any;
            len = sizeof *a6;
        } else {
            auto* a4 = reinterpret_cast<struct sockaddr_in*>(&a);
            a4->sin_family = AF_INET;
            a4->sin_port = htons(uint16_t(port));
            a4->sin_addr.s_addr = htonl(INADDR_ANY);
            len = sizeof *a4;
        }
        const bool ok = bind(fd, reinterpret_cast<struct sockaddr*>(&a), len) == 0;
        close(fd);
        if (!ok) return false;
    }
    return true;
}

}  // namespace

bool port_taken(int port) { return !bindable(port); }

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

namespace {

bool ipv4_address(const char* text, int port, struct sockaddr_in* out) {
    *out = {};
    out->sin_family = AF_INET;
    out->sin_port = htons(uint16_t(port));
    // inet_pton takes numeric dotted addresses only; a host name gives false.
    return inet_pton(AF_INET, text, &out->sin_addr) == 1;
}

}  // namespace

int connect_loopback_from(int port, const char* source) {
    struct sockaddr_in from, to;
    // Port 0 for the source lets the kernel choose the client's own port; only the address is
    // fixed.
    if (!ipv4_address(source, 0, &from) || !ipv4_address("127.0.0.1", port, &to)) return -1;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // The bind has to come before the connect, which would otherwise choose the source address
    // itself.
    if (bind(fd, reinterpret_cast<struct sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd, reinterpret_cast<struct sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int listen_on(const char* address, int port) {
    struct sockaddr_in a;
    if (!ipv4_address(address, port, &a)) return -1;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    // Lets the listener take a port on which closed connections still linger in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, reinterpret_cast<struct sockaddr*>(&a), sizeof a) != 0 || listen(fd, 64) != 0) {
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
    // Has to be set before the bind to have an effect.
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
    // Large enough for either family; ss_family then tells which structure the kernel filled in.
    // This is how a caller that listened on port 0 learns its port.
    struct sockaddr_storage a = {};
    socklen_t len = sizeof a;
    if (getsockname(fd, reinterpret_cast<struct sockaddr*>(&a), &len) != 0) return -1;
    if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<struct sockaddr_in6*>(&a)->sin6_port);
    return ntohs(reinterpret_cast<struct sockaddr_in*>(&a)->sin_port);
}

bool can_connect(int port) {
    // A real connection, dropped at once: the service may see a client that sends nothing.
    const int fd = connect_loopback(port);
    if (fd < 0) return false;
    close(fd);
    return true;
}

int free_port() {
    // Ports come from below the kernel's ephemeral range, so that no outgoing connection takes
    // one between here and the service's bind, and each is held for this process by a lock
    // file, so that tests running in parallel processes never get the same one. The lock goes
    // with the process; the services started on the port outlive no test.
    static std::mutex m;
    // 0 means not yet chosen; later calls in this process go on from where the last one stopped.
    static int next = 0;
    const int first = 20000, count = 12000;
    std::lock_guard<std::mutex> lock(m);
    // The process id spreads the starting points of parallel processes: id 5 gives 39595 % 12000 =
    // 3595, so port 23595, and id 6 gives port 31514. The long factor keeps the product from
    // overflowing an int.
    if (next == 0) next = first + int(getpid() * 7919L % count);
    const char* tmp = getenv("TMPDIR");
    const std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kez-test-ports";
    // With the mask cleared, the directory gets its full mode and other users can add lock files
    // too. The mask belongs to the whole process, so it is put back straight after. A directory
    // that exists already makes mkdir fail harmlessly.
    const mode_t old_mask = umask(0);
    mkdir(dir.c_str(), 01777);
    umask(old_mask);
    for (int tried = 0; tried < count; ++tried) {
        const int port = next;
        // Steps round the range 20000 to 31999: after 31999 comes (11999 + 1) % 12000 = 0, so
        // 20000 again.
        next = first + (next - first + 1) % count;
        // Close-on-exec matters here: a started program that inherited the descriptor would keep
        // the lock alive after this process ended.
        const int fd = open((dir + "/" + std::to_string(port)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            // No shared lock directory: fall back to what the kernel tells us.
            if (bindable(port)) return port;
            continue;
        }
        // Kept open when taken: the port stays this process's.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && bindable(port)) return port;
        // Another process has the lock, or the port itself is in use; closing gives up a lock just
        // taken.
        close(fd);
    }
    return -1;
}

bool have_ipv6_loopback() {
    const int fd = socket(AF_INET6, SOCK_STREAM, 0);
    if (fd < 0) return false;
    struct sockaddr_storage a;
    const socklen_t len = loopback_address(AF_INET6, 0, &a);
    // Binding to the address is the real test: a kernel may create IPv6 sockets while no loopback
    // address is set up.
    const bool ok = bind(fd, reinterpret_cast<struct sockaddr*>(&a), len) == 0;
    close(fd);
    return ok;
}

}  // namespace kez::test
