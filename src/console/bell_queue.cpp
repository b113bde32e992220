#include "bell_queue.h"

namespace lexumo {

// The bells pending form one run, each `spacing` after the one before, that
// ends when the last one asked for has sounded.
int BellQueue::pending(Instant now) const {
    if (!lastStart_ || *lastStart_ + spacing_ <= now) return 0;
    const Duration left = *lastStart_ + spacing_ - now;
    return static_cast<int>((left + spacing_ - Duration(1)) / spacing_);
}

bool BellQueue::add(Instant now) {
    const int queued = pending(now);
    if (queued >= BELLS_PENDING) return false;
    lastStart_ = queued > 0 ? *lastStart_ + spacing_ : now;
    ++waiting_;
    return true;
}

bool BellQueue::handOver(Instant now) {
    if (!add(now)) return false;
    --waiting_;
    return true;
}

bool BellQueue::takeDue(Instant now) {
    const std::optional<Instant> due = nextDue();
    if (!due || *due > now) return false;
    *lastStart_ += now - *due;
    --waiting_;
    return true;
}

std::optional<Instant> BellQueue::nextDue() const {
    if (waiting_ == 0) return std::nullopt;
    return *lastStart_ - (waiting_ - 1) * spacing_;
}

}  // namespace lexumo
