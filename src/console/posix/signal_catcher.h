#pragma once

#include <csignal>
#include <initializer_list>
#include <utility>
#include <vector>

namespace lexumo {

// The signals that end the program.
constexpr std::initializer_list<int> ENDING_SIGNALS{SIGTERM, SIGHUP, SIGINT};
// Those, and the ones a terminal sends when it is resized (SIGWINCH), asks
// the program to suspend (SIGTSTP) or continues it (SIGCONT).
constexpr std::initializer_list<int> TERMINAL_SIGNALS{SIGTERM, SIGHUP, SIGINT, SIGWINCH, SIGTSTP, SIGCONT};

// The program's own handlers for `signals`, in place while it lives. A
// caught signal wakes the waiting program through a pipe, so a wait that
// watches it never misses one; the handlers only take note, the program
// acts on it. One at a time.
class SignalCatcher {
public:
    explicit SignalCatcher(std::initializer_list<int> signals);
    ~SignalCatcher();
    SignalCatcher(const SignalCatcher&) = delete;
    SignalCatcher& operator=(const SignalCatcher&) = delete;

    // Readable after a signal has been caught.
    int wakeDescriptor() const;
    void drainWakes();
    // The first ending signal caught, or 0.
    int endSignal() const;
    // True once after a SIGWINCH.
    bool takeResize();
    // True once after a SIGTSTP.
    bool takeSuspend();
    // True once after a SIGCONT.
    bool takeContinue();
    // Stops the process group; returns once continued.
    void stopProcessGroup();

private:
    std::vector<std::pair<int, struct sigaction>> saved_;
};

}  // namespace lexumo
