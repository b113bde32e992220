#include "console.h"

namespace lexumo {

std::string Console::pollKey() {
    if (typeAhead_.empty()) return {};
    std::string key = std::move(typeAhead_.front());
    typeAhead_.pop_front();
    return key;
}

// The ticker is advanced after the wait, so that a loop which never calls
// checkEvents sleeps on through a tick that is already marked instead of
// waking for it again and again. A wait for the next tick that wakes a
// period or more late (the program was stopped) leaves the ticks it missed
// to come one after another.
void Console::idle(std::optional<Instant> deadline) {
    std::vector<std::string> arrived;
    const std::optional<Instant> tick = ticker_.nextDeadline();
    platform_.wait(view(), earlier(deadline, tick), arrived);
    ticker_.advance(platform_.now(), tick.has_value());
    takeKeys(arrived);
}

void Console::pause(Duration length) {
    const Instant end = platform_.now() + length;
    while (platform_.now() < end) idle(end);
}

void Console::takeKeys(std::vector<std::string>& arrived) {
    for (std::string& key : arrived) {
        if (key == "\x03") breakProgram();
        if (typeAhead_.size() >= TYPE_AHEAD_LIMIT) {
            ringBell();
            continue;
        }
        typeAhead_.push_back(std::move(key));
    }
}

std::string waitKey(Console& console, int row, int column) {
    for (;;) {
        console.checkEvents();
        console.moveCursor(row, column);
        std::string key = console.pollKey();
        if (!key.empty()) return key;
        console.idle();
    }
}

}  // namespace lexumo
