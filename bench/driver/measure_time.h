#pragma once

#include <chrono>

namespace lexumo::bench {

// Every moment of the driver is read on the steady clock, the clock the
// programs under test keep their own time on (CLOCK_MONOTONIC).
using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;
using Duration = Clock::duration;

using std::chrono::milliseconds;
using std::chrono::seconds;

inline double toMs(Duration length) {
    return std::chrono::duration<double, std::milli>(length).count();
}

inline double toSeconds(Duration length) {
    return std::chrono::duration<double>(length).count();
}

}  // namespace lexumo::bench
