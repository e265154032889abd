// The benchmarks' clock: seconds on the monotonic clock, for intervals.
#pragma once

#include <time.h>

namespace kez::bench {

inline double now_s()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

}  // namespace kez::bench
