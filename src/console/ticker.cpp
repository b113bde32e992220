#include "ticker.h"

#include <algorithm>

namespace lexumo {

namespace {

// The tick rate as an exact ratio: 182065 ticks every 10000 seconds.
constexpr long long TICKS_PER_SPAN = 182065;
constexpr long long SECONDS_PER_SPAN = 10000;
static_assert(static_cast<double>(TICKS_PER_SPAN) / SECONDS_PER_SPAN == TICK_RATE);

// Clock units per span and ticks per span, so that a tick lasts
// UNITS_PER_SPAN / TICKS_PER_SPAN_IN_UNITS clock units exactly.
constexpr long long UNITS_PER_SPAN = SECONDS_PER_SPAN * Duration::period::den;
constexpr long long TICKS_PER_SPAN_IN_UNITS = TICKS_PER_SPAN * Duration::period::num;

// a * multiplier / divisor, without overflow for any a of a realistic run.
long long scaleFloor(long long a, long long multiplier, long long divisor) {
    return a / divisor * multiplier + a % divisor * multiplier / divisor;
}

long long scaleCeil(long long a, long long multiplier, long long divisor) {
    const long long rest = a % divisor * multiplier;
    return a / divisor * multiplier + rest / divisor + (rest % divisor != 0 ? 1 : 0);
}

// How many system ticks have come by `now`.
long long ticksBy(Instant start, Instant now) {
    const long long units = std::max<long long>(0, (now - start).count());
    return scaleFloor(units, TICKS_PER_SPAN_IN_UNITS, UNITS_PER_SPAN);
}

}  // namespace

std::optional<int> tickerPeriod(int seconds) {
    if (seconds < 1 || seconds > 86400) return std::nullopt;
    const int fifths = seconds / 5 + (seconds % 5 >= 3 ? 1 : 0);
    return 18 * seconds + fifths;
}

// Each moment is worked out from the start, never from the previous tick, so
// the error stays under one clock unit however long the ticker runs.
Instant systemTickMoment(Instant start, long long count) {
    return start + Duration{scaleCeil(count, UNITS_PER_SPAN, TICKS_PER_SPAN_IN_UNITS)};
}

void Ticker::start(Instant now, int periodTicks, std::function<void()> handler) {
    start_ = now;
    period_ = periodTicks;
    expiriesSeen_ = 0;
    expiriesHeld_ = 0;
    armed_ = true;
    due_ = false;
    running_ = false;
    handler_ = std::move(handler);
}

void Ticker::stop() {
    armed_ = false;
    due_ = false;
}

long long Ticker::expiriesBy(Instant now) const {
    return ticksBy(start_, now) / period_;
}

// While the handler runs the expiries are left uncounted: handlerReturned
// makes them one. Held expiries are never folded together.
void Ticker::advance(Instant now, bool awaited) {
    if (!armed_ || running_) return;
    const long long expiries = expiriesBy(now);
    if (awaited && !due_) expiriesHeld_ = std::max(expiriesHeld_, expiries);
    if (expiriesSeen_ < expiriesHeld_) {
        if (!due_) {
            ++expiriesSeen_;
            due_ = true;
        }
        return;
    }
    if (expiries > expiriesSeen_) {
        expiriesSeen_ = expiriesHeld_ = expiries;
        due_ = true;
    }
}

// The last expiry that passed meanwhile is left to be marked, so that the
// next wait returns at once for it; the ones before it are skipped.
void Ticker::handlerReturned(Instant now) {
    running_ = false;
    if (!armed_ || expiriesSeen_ < expiriesHeld_) return;
    const long long expiries = expiriesBy(now);
    if (expiries > expiriesSeen_ + 1) expiriesSeen_ = expiriesHeld_ = expiries - 1;
}

bool Ticker::takeDue() {
    if (!armed_ || !due_ || running_) return false;
    due_ = false;
    running_ = true;
    return true;
}

std::optional<Instant> Ticker::nextDeadline() const {
    if (!armed_ || running_ || due_) return std::nullopt;
    return systemTickMoment(start_, (expiriesSeen_ + 1) * period_);
}

}  // namespace lexumo
