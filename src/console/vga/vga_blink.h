#pragma once

#include "console/platform.h"

namespace lexumo {

// The text mode's frame: a 25.175 MHz dot clock over 800 x 449 dots gives
// 70.086 frames a second. Blinking cells and the cursor change every 16
// frames, 228.3 ms.
constexpr long long DOT_CLOCK_HZ = 25'175'000;
constexpr long long FRAME_DOTS = 800 * 449;
constexpr long long BLINK_FRAMES = 16;

// The blink phase `sinceStart` after the display started: 0, 1, 2, ... Even
// phases show blinking cells and the cursor, odd ones hide them. Exact in
// whole nanoseconds for a hundred days.
long long blinkPhase(Duration sinceStart);

inline bool blinkOn(Duration sinceStart) { return blinkPhase(sinceStart) % 2 == 0; }

// The first moment of phase `phase`, from the start.
Duration blinkPhaseStart(long long phase);

// The moment, from the start, of the first phase change after `sinceStart`.
inline Duration nextBlinkChange(Duration sinceStart) {
    return blinkPhaseStart(blinkPhase(sinceStart) + 1);
}

}  // namespace lexumo
