/*
 * Pairs update k with tick k of the round, takes how late its first byte came, and prints the
 * spread, the drift and the star sizes.
 */
#include "round_ticks.h"

#include "clock/round_clock.h"
#include "console/ticker.h"
#include "drift.h"
#include "key_values.h"

namespace lexumo::bench {

namespace {

// Stops the build if the round clock's range and the number of ticks measured here part ways.
static_assert(CLOCK_START - CLOCK_END == ROUND_TICKS);

// When tick k of a round clock started at `start` is due, by the ticker's
// own arithmetic.
Instant tickDue(Instant start, int k) {
    // Reckoned from the start for every k, not from the tick before, so one late tick does not
    // shift the next one's due moment.
    return systemTickMoment(start, static_cast<long long>(k) * *tickerPeriod(TICK_SECONDS));
}

}  // namespace

void printTicks(const std::vector<Update>& updates, Instant start) {
    std::vector<double> lateness;
    std::vector<double> starBytes;
    for (int k = 1; k <= ROUND_TICKS; ++k) {
        // Needs at least ROUND_TICKS updates; both callers check that first.
        const Update& update = updates[static_cast<std::size_t>(k - 1)];
        lateness.push_back(toMs(update.first - tickDue(start, k)));
        // Leaves out tick 30, so there are 30 lateness figures but 29 star sizes.
        if (k < ROUND_TICKS) starBytes.push_back(static_cast<double>(update.bytes.size()));
    }
    printSpread("tick_late", lateness);
    print("tick_late_1", lateness.front());
    print("tick_late_30", lateness.back());
    print("tick_late_30_less_1", lateness.back() - lateness.front());
    const Drift drift = driftOf(lateness);
    print("tick_drift_1_to_30", drift.rise);
    print("tick_drift_noise", drift.noise);
    printList("tick_late", lateness);
    printSpread("star_bytes", starBytes);
}

}  // namespace lexumo::bench
