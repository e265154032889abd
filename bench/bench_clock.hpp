// What the benchmarks share: the clock (seconds on the monotonic clock, for intervals) and the
// device root in RAM.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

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

}  // namespace kez::bench
