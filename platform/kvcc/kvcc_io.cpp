// Whole-record transfer on stream sockets.
#include "platform/kvcc/kvcc_io.hpp"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kvcc {

// A count of zero skips the loop and gives 0 without touching fd.
int read_full(int fd, void* buf, std::size_t n) {
    auto* p = static_cast<unsigned char*>(buf);
    while (n > 0) {
        const ssize_t r = ::read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        // End of stream (r == 0) fails like an error, so a partly filled buffer is never reported
        // as success.
        if (r <= 0) return -1;
        p += r;
        n -= std::size_t(r);
    }
    return 0;
}

int write_full(int fd, const void* buf, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(buf);
    while (n > 0) {
        ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        // send() works on sockets alone; for another kind of descriptor it fails with ENOTSOCK,
        // and the same bytes go through write() instead.
        if (w < 0 && errno == ENOTSOCK) w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return -1;
        p += w;
        n -= std::size_t(w);
    }
    return 0;
}

int connect_unix(const char* path) {
    sockaddr_un addr{};
    // The path needs room for its terminating zero, so one as long as sun_path is refused and the
    // strcpy below fits.
    if (path == nullptr || std::strlen(path) >= sizeof(addr.sun_path)) return -1;
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace kvcc
