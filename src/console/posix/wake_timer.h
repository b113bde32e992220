#pragma once

#include <optional>

#include "console/platform.h"

namespace lexumo {

// A timer that a wait watches beside its input. It fires when it is due,
// with the thread's timer slack of 50 us, where a poll timeout may fire up
// to a thousandth of its length late (6 ms on a round clock tick), so a wait
// ends with one wake-up, on time.
class WakeTimer {
public:
    WakeTimer();
    ~WakeTimer();
    WakeTimer(const WakeTimer&) = delete;
    WakeTimer& operator=(const WakeTimer&) = delete;

    // Readable once `left` has passed, and not before (setting it again
    // takes back an expiry not yet read); disarmed without a length.
    void setIn(std::optional<Duration> left);
    int descriptor() const { return fd_; }

private:
    int fd_;
};

}  // namespace lexumo
