/*
 * Lets waiting bells ring one at a time, each at least BELL_SPACING after the one before.
 */
#include "bell_queue.h"

namespace lexumo {

bool BellQueue::takeDue(Instant now) {
    if (waiting_ == 0 || (last_ && now - *last_ < BELL_SPACING)) {
        return false;
    }
    --waiting_;
    last_ = now;
    return true;
}

std::optional<Instant> BellQueue::nextDue() const {
    if (waiting_ == 0) {
        return std::nullopt;
    }
    // With no earlier bell, the epoch means due at once.
    return last_ ? *last_ + BELL_SPACING : Instant{};
}

}  // namespace lexumo
