#pragma once

#include <chrono>

#include "console/console.h"

namespace lexumo {

// The pause is a count of this many steps of GETREADY_COUNT_STEP each, so
// that it lasts the same on every machine: about two seconds.
constexpr int GETREADY_PAUSE_COUNT = 8000;
constexpr std::chrono::microseconds GETREADY_COUNT_STEP{250};

void showGetReady(Console& console);

}  // namespace lexumo
