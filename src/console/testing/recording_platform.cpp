/*
 * Counts and records what a program asks of the headless platform before passing each call on.
 * Clock readings are counted afresh from each wait, waits over the whole life of the object, and
 * either count throws Spinning once past its limit.
 */
#include "console/testing/recording_platform.h"

namespace lexumo::testing {

Instant RecordingPlatform::now() {
    // A limit of 0 skips the counting too. With a limit of 3, the fourth reading throws.
    if (readLimit_ != 0 && ++reads_ > readLimit_) throw Spinning("the program reads the clock without waiting");
    return HeadlessPlatform::now();
}

void RecordingPlatform::wait(const View& view, std::optional<Instant> deadline, std::vector<std::string>& keys) {
    if (++waits_ > waitLimit_ && waitLimit_ != 0) throw Spinning("the program spins on its waits");
    reads_ = 0;
    if (keepSights_) {
        Sight sight{false, elapsed(), view.screen, view.cursorRow, view.cursorColumn, std::nullopt,
                    console_ ? console_->keysWaiting() : 0};
        if (deadline) sight.deadline = *deadline - Instant{};
        if (view.description) sight.description = *view.description;
        sights_.push_back(sight);
    }
    if (hook_) hook_(view, deadline);
    HeadlessPlatform::wait(view, deadline, keys);
}

void RecordingPlatform::bell() {
    if (keepSights_) sights_.push_back(Sight{true, elapsed(), shown(), 0, 0, std::nullopt, 0});
    HeadlessPlatform::bell();
}

PlayerAtKeyboard::PlayerAtKeyboard(RecordingPlatform& platform, std::vector<std::string> answers)
    : answers_(std::move(answers)) {
    // The hook keeps this object's address, so the player must live as long as the platform waits.
    // It takes the place of a hook set earlier.
    platform.beforeEachWait([this, &platform](const View&, std::optional<Instant> deadline) {
        if (!deadline && next_ < answers_.size()) platform.typeKey(answers_[next_++]);
    });
}

}  // namespace lexumo::testing
