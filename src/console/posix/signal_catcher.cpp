#include "signal_catcher.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace lexumo {
namespace {

// What the handler notes for the program; it runs at any moment, so it
// touches nothing else.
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

bool takeNote(volatile std::sig_atomic_t& note) {
    const bool caught = note != 0;
    note = 0;
    return caught;
}

}  // namespace

// Interrupted calls resume (SA_RESTART) but for the waits, which the system
// never resumes: the pipe wakes them all the same.
SignalCatcher::SignalCatcher(std::initializer_list<int> signals) {
    if (wakePipe[0] != -1) {
        throw std::logic_error("one signal catcher at a time");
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
    for (int signal : signals) {
        struct sigaction saved {};
        sigaction(signal, &action, &saved);
        saved_.emplace_back(signal, saved);
    }
}

SignalCatcher::~SignalCatcher() {
    for (const auto& [signal, action] : saved_) {
        sigaction(signal, &action, nullptr);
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
    return takeNote(resizeCaught);
}

bool SignalCatcher::takeSuspend() {
    return takeNote(suspendCaught);
}

bool SignalCatcher::takeContinue() {
    return takeNote(continueCaught);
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

}  // namespace lexumo
