// How late a blocking wait of one ticker period (the round clock's, or one
// of SECONDS) wakes, by the way the wait is asked for:
//   ppoll      ppoll with the time left as its timeout; the kernel lets a
//              poll timeout fire up to 0.1% of its length late, about 6 ms
//              here
//   split      ppoll to 0.1% before the deadline, then ppoll the rest
//   timerfd    ppoll without a timeout on a timerfd set to the time left
//              (the terminal platform's wait), whose slack is the thread's
//              50 us
//   wake_precision METHOD SAMPLES [SECONDS]
// And how steady the machine itself is: a timerfd every 10 ms for SECONDS,
// each wake-up's lateness counted:
//   wake_precision monitor SECONDS
// Prints key=value lines, lateness in milliseconds.
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "clock/round_clock.h"
#include "console/ticker.h"

namespace {

constexpr long long SECOND = 1'000'000'000;

// The length of one ticker period of `seconds`, in nanoseconds.
long long periodNs(int seconds) {
    const auto start = std::chrono::steady_clock::time_point{};
    const auto length = lexumo::systemTickMoment(start, *lexumo::tickerPeriod(seconds)) - start;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(length).count();
}

long long monotonicNs() {
    timespec moment{};
    clock_gettime(CLOCK_MONOTONIC, &moment);
    return moment.tv_sec * SECOND + moment.tv_nsec;
}

timespec span(long long ns) {
    return {static_cast<time_t>(ns / SECOND), static_cast<long>(ns % SECOND)};
}

// A descriptor that never becomes readable, standing for the terminal.
int quietDescriptor() {
    static int fds[2] = {-1, -1};
    if (fds[0] < 0 && pipe(fds) != 0) std::exit(1);
    return fds[0];
}

void pollUntil(long long deadline) {
    for (long long left = deadline - monotonicNs(); left > 0; left = deadline - monotonicNs()) {
        pollfd watched{quietDescriptor(), POLLIN, 0};
        const timespec timeout = span(left);
        ppoll(&watched, 1, &timeout, nullptr);
    }
}

void splitUntil(long long deadline) {
    const long long early = deadline - (deadline - monotonicNs()) / 1000;
    pollUntil(early);
    pollUntil(deadline);
}

void timerUntil(long long deadline) {
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    itimerspec setting{};
    setting.it_value = span(std::max(deadline - monotonicNs(), 1LL));
    timerfd_settime(timer, 0, &setting, nullptr);
    pollfd watched[] = {{quietDescriptor(), POLLIN, 0}, {timer, POLLIN, 0}};
    while (monotonicNs() < deadline) ppoll(watched, 2, nullptr, nullptr);
    close(timer);
}

}  // namespace

// Wakes every 10 ms on an absolute timer: what is late here is the
// machine's scheduling, not the program's way of waiting.
int monitor(int seconds) {
    constexpr long long STEP = 10'000'000;
    const long long end = monotonicNs() + seconds * SECOND;
    long long wakes = 0, over1 = 0, over2 = 0, over5 = 0, worst = 0;
    for (long long deadline = monotonicNs() + STEP; deadline < end; deadline += STEP) {
        timerUntil(deadline);
        const long long late = monotonicNs() - deadline;
        ++wakes;
        over1 += late > 1'000'000;
        over2 += late > 2'000'000;
        over5 += late > 5'000'000;
        worst = std::max(worst, late);
    }
    std::printf("monitor_wakes=%lld\nmonitor_over_1ms=%lld\nmonitor_over_2ms=%lld\nmonitor_over_5ms=%lld\n"
                "monitor_late_max=%.4g\n",
                wakes, over1, over2, over5, static_cast<double>(worst) / 1e6);
    return 0;
}

int main(int argc, char** argv) {
    const std::string method = argc > 1 ? argv[1] : "";
    const int samples = argc > 2 ? std::atoi(argv[2]) : 5;
    if (method == "monitor") return monitor(samples);
    void (*waitUntil)(long long) = method == "ppoll" ? pollUntil : method == "split" ? splitUntil
                                   : method == "timerfd" ? timerUntil : nullptr;
    if (waitUntil == nullptr) {
        std::fprintf(stderr, "usage: wake_precision ppoll|split|timerfd SAMPLES [SECONDS] | monitor SECONDS\n");
        return 2;
    }
    const int seconds = argc > 3 ? std::atoi(argv[3]) : lexumo::TICK_SECONDS;
    if (samples < 1 || !lexumo::tickerPeriod(seconds)) return 2;
    const long long period = periodNs(seconds);
    std::vector<double> lateness;
    for (int i = 0; i < samples; ++i) {
        const long long deadline = monotonicNs() + period;
        waitUntil(deadline);
        lateness.push_back(static_cast<double>(monotonicNs() - deadline) / 1e6);
    }
    std::sort(lateness.begin(), lateness.end());
    double sum = 0;
    for (double late : lateness) sum += late;
    std::printf("wake_late_median=%.4g\nwake_late_mean=%.4g\nwake_late_max=%.4g\nwake_samples=%d\n",
                lateness[lateness.size() / 2], sum / samples, lateness.back(), samples);
}
