#pragma once

#include <chrono>
#include <optional>

#include "platform.h"

namespace lexumo {

// Bells closer together than this would sound as one.
constexpr Duration BELL_SPACING = std::chrono::milliseconds(200);

// Bells waiting their turn, so that bells rung in a row are heard one by one.
class BellQueue {
public:
    void add() { ++waiting_; }
    // True when a waiting bell may ring at `now`; it counts as rung.
    bool takeDue(Instant now);
    // When the next waiting bell may ring.
    std::optional<Instant> nextDue() const;

private:
    int waiting_ = 0;
    std::optional<Instant> last_;
};

}  // namespace lexumo
