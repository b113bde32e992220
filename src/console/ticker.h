#pragma once

#include <functional>
#include <optional>

#include "platform.h"

namespace lexumo {

constexpr double TICK_RATE = 18.2065;  // system ticks per second

// Ticker period in system ticks for `seconds`: 18 n + round(n / 5), where
// n / 5 rounds up for remainders 3 and 4. Nothing outside 1-86400.
std::optional<int> tickerPeriod(int seconds);

// Moment of the `count`th system tick after `start`, never early.
Instant systemTickMoment(Instant start, long long count);

// The periodic ticker: counts system ticks from the moment it is armed and
// marks a tick due at every expiry of its period. One mark, not a count.
// The expiries that pass while the ticker is awaited (a wait that was to
// wake for the next one overslept: the machine stood still) are held back
// and marked in order, each once the one before has been delivered, as a
// PC's timer interrupts held back are delivered one after another.
class Ticker {
public:
    void start(Instant now, int periodTicks, std::function<void()> handler);
    void stop();
    bool armed() const { return armed_; }

    // Sets the due mark when an expiry has passed by `now`. `awaited`: the
    // time up to `now` was spent waiting for the next expiry.
    void advance(Instant now, bool awaited = false);

    // Takes the due mark when the handler may run now; the running mark is
    // set until handlerReturned.
    bool takeDue();
    // The expiries that passed while the handler ran make one held tick.
    void handlerReturned(Instant now);
    const std::function<void()>& handler() const { return handler_; }
    Instant started() const { return start_; }
    // The length of one period.
    Duration interval() const { return systemTickMoment(Instant{}, period_) - Instant{}; }

    // When the ticker next needs attention: the next expiry (past when one
    // is held), or nothing when disarmed or a tick is already marked.
    std::optional<Instant> nextDeadline() const;

private:
    long long expiriesBy(Instant now) const;

    Instant start_{};
    int period_ = 0;
    long long expiriesSeen_ = 0;   // marked or delivered
    long long expiriesHeld_ = 0;   // up to here marked one at a time
    bool armed_ = false;
    bool due_ = false;
    bool running_ = false;
    std::function<void()> handler_;
};

}  // namespace lexumo
