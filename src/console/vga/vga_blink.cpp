#include "vga_blink.h"

namespace lexumo {
namespace {

// A phase lasts BLINK_FRAMES * FRAME_DOTS / DOT_CLOCK_HZ seconds, which is
// PHASE_NUMERATOR / PHASE_DENOMINATOR nanoseconds in lowest terms.
constexpr long long PHASE_NUMERATOR = 229'888'000'000;
constexpr long long PHASE_DENOMINATOR = 1007;
static_assert(PHASE_NUMERATOR * DOT_CLOCK_HZ ==
              BLINK_FRAMES * FRAME_DOTS * 1'000'000'000 * PHASE_DENOMINATOR);

}  // namespace

long long blinkPhase(Duration sinceStart) {
    const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceStart).count();
    return ns <= 0 ? 0 : ns * PHASE_DENOMINATOR / PHASE_NUMERATOR;
}

// Rounded up, so that the moment of a phase lies inside it.
Duration blinkPhaseStart(long long phase) {
    const long long ns = (phase * PHASE_NUMERATOR + PHASE_DENOMINATOR - 1) / PHASE_DENOMINATOR;
    return std::chrono::duration_cast<Duration>(std::chrono::nanoseconds(ns));
}

}  // namespace lexumo
