#include "vga_blink.h"

namespace lexumo {
namespace {

// A frame lasts FRAME_DOTS / DOT_CLOCK_HZ seconds, which is
// FRAME_NUMERATOR / FRAME_DENOMINATOR nanoseconds in lowest terms.
constexpr long long FRAME_NUMERATOR = 14'368'000'000;
constexpr long long FRAME_DENOMINATOR = 1007;
static_assert(FRAME_NUMERATOR * DOT_CLOCK_HZ == FRAME_DOTS * 1'000'000'000 * FRAME_DENOMINATOR);

}  // namespace

long long blinkPhase(Duration sinceStart, long long frames) {
    const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceStart).count();
    return ns <= 0 ? 0 : ns * FRAME_DENOMINATOR / (frames * FRAME_NUMERATOR);
}

// Rounded up, so that the moment of a phase lies inside it.
Duration blinkPhaseStart(long long phase, long long frames) {
    const long long length = frames * FRAME_NUMERATOR;
    const long long ns = (phase * length + FRAME_DENOMINATOR - 1) / FRAME_DENOMINATOR;
    return std::chrono::duration_cast<Duration>(std::chrono::nanoseconds(ns));
}

}  // namespace lexumo
