#include <fcntl.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "console/program_end.h"
#include "console/screen.h"
#include "terminal.h"

namespace lexumo {
namespace {

constexpr std::array<int, 6> CAUGHT_SIGNALS{SIGTERM, SIGHUP, SIGINT, SIGWINCH, SIGTSTP, SIGCONT};

// What the handlers note for the program; they run at any moment, so they
// touch nothing else.
int wakePipe[2] = {-1, -1};
volatile std::sig_atomic_t endSignalCaught = 0;
volatile std::sig_atomic_t resizeCaught = 0;
volatile std::sig_atomic_t suspendCaught = 0;
volatile std::sig_atomic_t continueCaught = 0;

void onSignal(int signal) {
    const int savedErrno = errno;
    if (signal == SIGWINCH) {
        resizeCaught = 1;
    } else if (signal == SIGTSTP) {
        suspendCaught = 1;
    } else if (signal == SIGCONT) {
        continueCaught = 1;
    } else if (endSignalCaught == 0) {
        endSignalCaught = signal;
    }
    const char wake = 0;
    [[maybe_unused]] const ssize_t written = write(wakePipe[1], &wake, 1);
    errno = savedErrno;
}

std::optional<Instant> earlier(std::optional<Instant> a, std::optional<Instant> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

}  // namespace

SignalCatcher::SignalCatcher() {
    if (wakePipe[0] != -1) {
        throw std::logic_error("one terminal platform at a time");
    }
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::system_error(errno, std::generic_category(), "signal pipe");
    }
    endSignalCaught = 0;
    resizeCaught = 0;
    suspendCaught = 0;
    continueCaught = 0;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < CAUGHT_SIGNALS.size(); ++i) {
        sigaction(CAUGHT_SIGNALS[i], &action, &saved_[i]);
    }
}

SignalCatcher::~SignalCatcher() {
    for (std::size_t i = 0; i < CAUGHT_SIGNALS.size(); ++i) {
        sigaction(CAUGHT_SIGNALS[i], &saved_[i], nullptr);
    }
    close(wakePipe[0]);
    close(wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
}

int SignalCatcher::wakeDescriptor() const {
    return wakePipe[0];
}

void SignalCatcher::drainWakes() {
    char bytes[64];
    while (read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

int SignalCatcher::endSignal() const {
    return endSignalCaught;
}

bool SignalCatcher::takeResize() {
    const bool caught = resizeCaught != 0;
    resizeCaught = 0;
    return caught;
}

bool SignalCatcher::takeSuspend() {
    const bool caught = suspendCaught != 0;
    suspendCaught = 0;
    return caught;
}

bool SignalCatcher::takeContinue() {
    const bool caught = continueCaught != 0;
    continueCaught = 0;
    return caught;
}

// Stops the process group as the terminal's suspend character would, and
// returns once it is continued. While stopped, SIGTSTP has its default
// action, so the stop is the system's own.
void SignalCatcher::stopProcessGroup() {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    struct sigaction ours {};
    sigaction(SIGTSTP, &standard, &ours);
    kill(0, SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
}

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

// Acts on the signals caught: an ending one ends the program here, outside
// any handler; a suspension hands the terminal back until the program is
// continued; a continuation or a resize repaints.
void TerminalPlatform::takeSignals() {
    if (const int signal = signals_->endSignal(); signal != 0) {
        throw ProgramEnd{128 + signal};
    }
    const bool suspend = signals_->takeSuspend() || suspendKeyTyped_;
    suspendKeyTyped_ = false;
    if (suspend) {
        suspendSession();
    }
    // Continued after a stop the program did not see coming (SIGSTOP): the
    // shell may have set the terminal's modes and the size may have changed.
    if (signals_->takeContinue()) {
        resumeSession();
    }
    if (signals_->takeResize()) {
        resize();
    }
}

// Hands the terminal back as at the end, stops, and takes it again once
// continued, in whatever size it has now.
void TerminalPlatform::suspendSession() {
    handBack();
    session_->leave();
    signals_->stopProcessGroup();
    resumeSession();
    signals_->takeContinue();
}

void TerminalPlatform::resumeSession() {
    session_->reenter();
    resize();
}

void TerminalPlatform::wait(const View& view, std::optional<Instant> deadline,
                            std::vector<std::string>& keys) {
    const std::size_t before = keys.size();
    for (;;) {
        show(view);
        const Instant moment = now();
        if (decoder_.holding() && moment - lastByte_ >= ESCAPE_TIMEOUT) {
            decoder_.expire(moment - lastByte_, keys);
        }
        if (keys.size() > before || (deadline && moment >= *deadline)) {
            return;
        }
        sleepUntil(wakeTime(view, deadline), keys);
    }
}

// The first moment something is due besides input: the deadline, the
// Escape timeout, the next blink phase, the next bell.
std::optional<Instant> TerminalPlatform::wakeTime(const View& view,
                                                  std::optional<Instant> deadline) const {
    std::optional<Instant> wake = deadline;
    if (decoder_.holding()) {
        wake = earlier(wake, lastByte_ + ESCAPE_TIMEOUT);
    }
    if (hasBlinkingCell(view.screen)) {
        const auto phases = (Clock::now() - blinkStart_) / BLINK_PHASE;
        wake = earlier(wake, blinkStart_ + (phases + 1) * BLINK_PHASE);
    }
    return earlier(wake, bells_.nextDue());
}

// Blocks until input, a signal or `wake`, and takes what input came.
void TerminalPlatform::sleepUntil(std::optional<Instant> wake, std::vector<std::string>& keys) {
    const Instant moment = now();
    if (wake && *wake <= moment) {
        return;
    }
    wakeTimer_.setIn(wake ? std::optional(*wake - moment) : std::nullopt);
    pollfd watched[] = {{STDIN_FILENO, POLLIN, 0},
                        {signals_->wakeDescriptor(), POLLIN, 0},
                        {wakeTimer_.descriptor(), POLLIN, 0}};
    if (ppoll(watched, 3, nullptr, nullptr) < 0) {
        if (errno == EINTR) {
            return;
        }
        throw std::system_error(errno, std::generic_category(), "waiting for the terminal");
    }
    if (watched[1].revents != 0) {
        signals_->drainWakes();
    }
    if ((watched[0].revents & POLLNVAL) != 0) {
        throw ProgramEnd{EXIT_TERMINAL_LOST};
    }
    if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        readInput(keys);
    }
}

// Feeds what the terminal sent to the key decoder. End of input or an
// input error means the terminal is gone.
void TerminalPlatform::readInput(std::vector<std::string>& keys) {
    char bytes[256];
    const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
    if (count > 0) {
        lastByte_ = now();
        const std::size_t before = keys.size();
        decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(count)), keys);
        // The suspend key is the platform's: the program never sees it.
        const auto first = keys.begin() + static_cast<std::ptrdiff_t>(before);
        const auto kept = std::remove(first, keys.end(), SUSPEND_KEY);
        suspendKeyTyped_ = suspendKeyTyped_ || kept != keys.end();
        keys.erase(kept, keys.end());
        return;
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
        return;
    }
    throw ProgramEnd{EXIT_TERMINAL_LOST};
}

}  // namespace lexumo
