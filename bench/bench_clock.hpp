// What the benchmarks share: the clock (seconds on the monotonic clock, for intervals), the
// device root in RAM and the receiving side of a timed copy.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kez::bench {

inline double now_s()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The device keeps its image ring in RAM: the temporary root goes to /dev/shm where it exists,
// unless TMPDIR names another place. A disk with online discard stalls the block files' unlinks.
inline void use_ram_root()
{
    struct stat st;
    if (!std::getenv("TMPDIR") && stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode))
        setenv("TMPDIR", "/dev/shm", 1);
    const char *tmp = std::getenv("TMPDIR");
    std::printf("device root below %s\n", tmp ? tmp : "/tmp");
    // Printed before the device program is forked, so that its copy of the buffer is empty.
    std::fflush(stdout);
}

// Bytes received from a socket into memory taken and touched before the clock runs. A service's
// reader and the raw copy's sink both keep what they receive this way, so that both store their
// bytes and neither figure holds the cost of growing a buffer (page faults and copies).
struct Inbox {
    explicit Inbox(size_t expected) : bytes(expected + kPiece, '\0') {}
    // One recv of at most a piece; its result.
    ssize_t receive(int fd)
    {
        if (bytes.size() - used < kPiece)
            bytes.resize(2 * bytes.size());
        const ssize_t n = recv(fd, &bytes[used], kPiece, 0);
        if (n > 0)
            used += size_t(n);
        return n;
    }
    std::string_view view() const { return std::string_view(bytes.data(), used); }

    static constexpr size_t kPiece = 1 << 16;
    std::string bytes;
    size_t used = 0;
};

}  // namespace kez::bench
