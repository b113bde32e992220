/*
 * Plays a script of keys, ordered by arrival moment, against a fake clock. The typing calls fill
 * the script; wait moves the clock and hands over the keys then due, removing them. Time of day
 * derives from the same clock.
 */
#include "headless.h"

#include <algorithm>

#include "time_of_day.h"

namespace lexumo {

HeadlessPlatform::HeadlessPlatform(int startOfDay) : startOfDay_(startOfDay) {}

void HeadlessPlatform::typeAt(Duration after, std::string key) {
    // Keys sharing a moment keep the order they were added in.
    script_.emplace(Instant{} + after, std::move(key));
}

void HeadlessPlatform::type(const std::string& keys) {
    for (char ch : keys) script_.emplace(now_, std::string(1, ch));
}

void HeadlessPlatform::typeKey(std::string key) {
    script_.emplace(now_, std::move(key));
}

void HeadlessPlatform::standStill(Duration at, Duration length) {
    // Replaces a stop still pending.
    standStill_.emplace(Instant{} + at, length);
}

int HeadlessPlatform::hundredthsSinceMidnight() {
    using Hundredths = std::chrono::duration<long long, std::centi>;
    // Rounds down: 1239 ms counts as 123 hundredths.
    const long long passed = std::chrono::duration_cast<Hundredths>(elapsed()).count();
    return static_cast<int>((startOfDay_ + passed) % HUNDREDTHS_PER_DAY);
}

// Time passes only here: the clock jumps to the first scripted key or to the
// deadline, whichever comes first. A deadline already past still hands over
// the keys that have arrived.
void HeadlessPlatform::wait(const View& view, std::optional<Instant> deadline,
                            std::vector<std::string>& keys) {
    // Kept first, so the view survives even a ScriptEnded.
    show(view);
    const bool keyFirst = !script_.empty() &&
                          (!deadline || script_.begin()->first <= std::max(now_, *deadline));
    if (keyFirst) {
        // A key due at 50 ms with the clock already at 80 arrives at 80.
        now_ = std::max(now_, script_.begin()->first);
        while (!script_.empty() && script_.begin()->first <= now_) {
            keys.push_back(std::move(script_.begin()->second));
            script_.erase(script_.begin());
        }
    } else if (deadline) {
        now_ = std::max(now_, *deadline);
    } else {
        throw ScriptEnded();
    }
    // A stop at 100 ms for 500 makes a wait ending at 150 end at 600; keys due meanwhile stay
    // scripted for the next wait.
    if (standStill_ && now_ > standStill_->first) {
        now_ = std::max(now_, standStill_->first + standStill_->second);
        standStill_.reset();
    }
}

void HeadlessPlatform::show(const View& view) {
    shown_ = view.screen;
    cursorVisible_ = view.cursorVisible;
}

}  // namespace lexumo
