#pragma once

namespace lexumo {

// The PC speaker's beep, as the window sounds it and the web page plays it:
// a tone of BELL_PITCH_HZ for BELL_TONE_MS, bells in a row a tone and a
// gap apart.
constexpr double BELL_PITCH_HZ = 896.0;
constexpr int BELL_TONE_MS = 400;
constexpr int BELL_GAP_MS = 100;

}  // namespace lexumo
