#include <gtest/gtest.h>

#include "console/vga/vga_blink.h"

namespace lexumo {
namespace {

using std::chrono::nanoseconds;
using namespace std::chrono_literals;

// A phase is 16 frames of 70.086 Hz, 228.28997 ms.
TEST(VgaBlink, PhasesAtGivenMoments) {
    const struct {
        Duration at;
        long long phase;
    } cases[] = {
        {-5ms, 0},
        {0ns, 0},
        {nanoseconds(228'289'970), 0},
        {nanoseconds(228'289'971), 1},
        {nanoseconds(456'579'940), 1},
        {nanoseconds(456'579'941), 2},
        {1s, 4},
        {180s, 788},                      // 788.49 phases: a round
        {std::chrono::hours(24), 378466},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.count());
        EXPECT_EQ(blinkPhase(c.at), c.phase);
        EXPECT_EQ(blinkOn(c.at), c.phase % 2 == 0);
    }
}

// The cursor changes every 8 frames, twice as often as blinking cells: it
// shows in the first and third quarter of their cycle.
TEST(VgaBlink, TheCursorBlinksAtTwiceTheRateOfText) {
    const struct {
        Duration at;
        BlinkPhases phases;
    } cases[] = {
        {0ns, {true, true}},
        {nanoseconds(114'144'985), {true, true}},
        {nanoseconds(114'144'986), {true, false}},
        {nanoseconds(228'289'971), {false, true}},
        {nanoseconds(342'434'956), {false, false}},
        {nanoseconds(456'579'941), {true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.count());
        EXPECT_EQ(blinkPhasesAt(c.at), c.phases);
    }
    EXPECT_EQ(nextBlinkChange(0ns, CURSOR_FRAMES), nanoseconds(114'144'986));
}

// Phase starts never drift: the millionth lies where a million phases end.
TEST(VgaBlink, PhaseStartsAreExactAndNeverDrift) {
    for (long long phase : {1LL, 2LL, 3LL, 1000LL, 1'000'000LL, 10'000'000LL}) {
        SCOPED_TRACE(phase);
        const Duration start = blinkPhaseStart(phase);
        EXPECT_EQ(blinkPhase(start), phase);
        EXPECT_EQ(blinkPhase(start - 1ns), phase - 1);
        const long double exact = phase * 228'289'970.20854023L;
        EXPECT_LT(std::abs(static_cast<long double>(nanoseconds(start).count()) - exact), 1.0L);
        EXPECT_EQ(nextBlinkChange(start - 1ns), start);
        EXPECT_EQ(nextBlinkChange(start), blinkPhaseStart(phase + 1));
    }
}

}  // namespace
}  // namespace lexumo
