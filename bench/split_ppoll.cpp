// Preloaded into a program (LD_PRELOAD), makes each ppoll timeout end on
// time: Linux lets a poll timeout fire up to 0.1% of its length late, so
// the wait is asked for in two parts, the first ending at least that much
// before the deadline, the second short enough for the thread's own 50 us
// slack. Shows what the terminal platform's waits would give so asked,
// without changing the game.
#include <dlfcn.h>
#include <signal.h>
#include <poll.h>
#include <time.h>

namespace {

constexpr long long SECOND = 1'000'000'000;

long long monotonicNs() {
    timespec moment{};
    clock_gettime(CLOCK_MONOTONIC, &moment);
    return moment.tv_sec * SECOND + moment.tv_nsec;
}

using Ppoll = int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*);

}  // namespace

extern "C" int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask) {
    static const auto real = reinterpret_cast<Ppoll>(dlsym(RTLD_NEXT, "ppoll"));
    if (timeout == nullptr) return real(fds, count, timeout, mask);
    const long long deadline = monotonicNs() + timeout->tv_sec * SECOND + timeout->tv_nsec;
    for (;;) {
        const long long left = deadline - monotonicNs();
        const long long ask = left > 0 ? left * 1000 / 1001 : 0;
        const timespec part{static_cast<time_t>(ask / SECOND), static_cast<long>(ask % SECOND)};
        const int ready = real(fds, count, &part, mask);
        if (ready != 0 || left <= 0) return ready;
    }
}
