/*
 * Waits for keys without spinning: each pass of wait() shows the view, lets a held Escape run out,
 * and returns on new keys or the deadline. Otherwise it blocks in one ppoll on input, signals and
 * a timer set to the earliest moment wakeTime() finds.
 */
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "console/program_end.h"
#include "console/screen.h"
#include "terminal.h"

namespace lexumo {

void TerminalPlatform::wait(const View& view, std::optional<Instant> deadline,
                            std::vector<std::string>& keys) {
    // Keys already in the vector do not end the wait. A deadline already past returns after one
    // show, without reading input.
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
        sleepUntil(wakeTime(deadline), keys);
    }
}

// The first moment something is due besides input: the deadline, the
// Escape timeout, the next blink phase, the next bell.
std::optional<Instant> TerminalPlatform::wakeTime(std::optional<Instant> deadline) const {
    std::optional<Instant> wake = deadline;
    if (decoder_.holding()) {
        wake = earlier(wake, lastByte_ + ESCAPE_TIMEOUT);
    }
    if (drawn_ && drawn_->blinking) {
        // Whole phases gone by: 600 ms after the start that is 2, so the next wake is at 750 ms.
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
            // Back to the loop in wait(), which works out the wake time afresh.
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
    // A hangup or error goes to the read as well, which takes any bytes left or ends the program;
    // ignored, it would make ppoll return at once forever.
    if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        readInput(keys);
    }
}

}  // namespace lexumo
