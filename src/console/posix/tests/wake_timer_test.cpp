#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>

#include "console/posix/wake_timer.h"

namespace lexumo {
namespace {

using std::chrono::milliseconds;

bool firesWithin(const WakeTimer& timer, milliseconds limit) {
    pollfd watched{timer.descriptor(), POLLIN, 0};
    return poll(&watched, 1, static_cast<int>(limit.count())) == 1;
}

// A length of nothing, or one already past, still fires: a zero length
// would disarm the timer and leave the wait asleep.
TEST(WakeTimer, FiresOnceDueAndNeverWhenDisarmed) {
    WakeTimer timer;
    timer.setIn(milliseconds(20));
    EXPECT_FALSE(firesWithin(timer, milliseconds(0)));
    EXPECT_TRUE(firesWithin(timer, milliseconds(2000)));
    for (const Duration left : {Duration::zero(), Duration(-milliseconds(5))}) {
        timer.setIn(left);
        EXPECT_TRUE(firesWithin(timer, milliseconds(2000)));
    }
    timer.setIn(std::nullopt);
    EXPECT_FALSE(firesWithin(timer, milliseconds(30)));
}

}  // namespace
}  // namespace lexumo
