/*
 * Polls a condition until it holds or time runs out, testing it before the clock so that even a
 * zero limit gets one check.
 */
#include "console/testing/wait.h"

#include <thread>

namespace lexumo::testing {

bool waitUntil(const std::function<bool()>& done, Milliseconds limit, Milliseconds interval) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(interval);
    }
}

}  // namespace lexumo::testing
