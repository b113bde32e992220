#pragma once

#include "console/platform.h"

namespace lexumo {

// The text mode's frame: a 25.175 MHz dot clock over 800 x 449 dots gives
// 70.086 frames a second. Blinking cells change every 16 frames (228.3 ms);
// the cursor at twice that rate, every 8 frames (114.1 ms), the VGA's
// cursor blink rate.
constexpr long long DOT_CLOCK_HZ = 25'175'000;
constexpr long long FRAME_DOTS = 800 * 449;
constexpr long long BLINK_FRAMES = 16;
constexpr long long CURSOR_FRAMES = 8;

// The phase `sinceStart` after the display started, of phases `frames`
// frames long: 0, 1, 2, ... Even phases show, odd ones hide. Exact in whole
// nanoseconds for a hundred days.
long long blinkPhase(Duration sinceStart, long long frames = BLINK_FRAMES);

// The first moment of phase `phase`, from the start.
Duration blinkPhaseStart(long long phase, long long frames = BLINK_FRAMES);

// The moment, from the start, of the first phase change after `sinceStart`.
inline Duration nextBlinkChange(Duration sinceStart, long long frames = BLINK_FRAMES) {
    return blinkPhaseStart(blinkPhase(sinceStart, frames) + 1, frames);
}

// What blinks, at one moment: the blinking cells and the cursor, each
// shown or hidden in its own phase.
struct BlinkPhases {
    bool text = true;
    bool cursor = true;
    bool operator==(const BlinkPhases&) const = default;
};

inline bool blinkOn(Duration sinceStart) { return blinkPhase(sinceStart) % 2 == 0; }

inline BlinkPhases blinkPhasesAt(Duration sinceStart) {
    return {blinkOn(sinceStart), blinkPhase(sinceStart, CURSOR_FRAMES) % 2 == 0};
}

}  // namespace lexumo
