#pragma once

#include <chrono>
#include <optional>

#include "platform.h"

namespace lexumo {

// Bells closer together than this would sound as one.
constexpr Duration BELL_SPACING = std::chrono::milliseconds(200);

// At most this many bells are pending, the one sounding included.
constexpr int BELLS_PENDING = 5;

// Bells heard one by one, `spacing` apart: a bell asked for while others
// sound or wait takes its turn after them. At most five are pending, the one
// sounding included; a bell asked for beyond them is dropped, so that the
// five of time's up are all heard and a flood of refused keys rings no
// longer than they do. The rule of every front end.
class BellQueue {
public:
    explicit BellQueue(Duration spacing = BELL_SPACING) : spacing_(spacing) {}

    // Asks for a bell at `now`; false when it is dropped. A front end that
    // rings each bell itself takes it with takeDue.
    bool add(Instant now);
    // Asks for a bell at `now` on a sound device that plays the bells handed
    // to it one after another, `spacing` apart: true when it is to be handed
    // over, false when it is dropped.
    bool handOver(Instant now);

    // True when a waiting bell may ring at `now`; it counts as rung. Rung
    // late, it makes the bells after it wait as long.
    bool takeDue(Instant now);
    // When the next waiting bell may ring.
    std::optional<Instant> nextDue() const;

private:
    int pending(Instant now) const;

    Duration spacing_;
    std::optional<Instant> lastStart_;  // when the last bell asked for starts
    int waiting_ = 0;                   // asked for, not yet taken
};

}  // namespace lexumo
