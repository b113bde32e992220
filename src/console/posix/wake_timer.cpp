#include "wake_timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace lexumo {

WakeTimer::WakeTimer() : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {
    if (fd_ < 0) {
        throw std::system_error(errno, std::generic_category(), "wake-up timer");
    }
}

WakeTimer::~WakeTimer() {
    close(fd_);
}

// Set by the time left rather than the moment: a clock that the program's
// surroundings scale (as a test's faked time does) scales lengths alike. A
// zero length would disarm the timer, so the shortest is a microsecond,
// which a scaled clock does not round down to nothing.
void WakeTimer::setIn(std::optional<Duration> left) {
    itimerspec setting{};
    if (left) {
        const auto length = std::max<std::chrono::nanoseconds>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(*left), std::chrono::microseconds(1));
        setting.it_value.tv_sec = static_cast<time_t>(length.count() / 1'000'000'000);
        setting.it_value.tv_nsec = static_cast<long>(length.count() % 1'000'000'000);
    }
    if (timerfd_settime(fd_, 0, &setting, nullptr) != 0) {
        throw std::system_error(errno, std::generic_category(), "wake-up timer");
    }
}

}  // namespace lexumo
