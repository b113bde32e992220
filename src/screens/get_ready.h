#pragma once

#include <chrono>

#include "console/console.h"

namespace lexumo {

// The pause is a count of this many steps of GETREADY_COUNT_STEP each, so
// that it lasts the same on every machine: about two seconds.
constexpr int GETREADY_PAUSE_COUNT = 8000;
constexpr std::chrono::microseconds GETREADY_COUNT_STEP{250};

// The heading and the notice on the screen the caller cleared, then the
// pause, in which keys stay queued; leaves 1 on 2 in force and the cursor
// below the notice.
void showGetReady(Console& console);

}  // namespace lexumo
