#include "console/program_end.h"
#include "terminal.h"

namespace lexumo {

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

}  // namespace lexumo
