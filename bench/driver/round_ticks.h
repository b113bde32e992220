#pragma once

#include <vector>

#include "measure_time.h"
#include "updates.h"

namespace lexumo::bench {

// The ticks of a round: the ticker's period of the round clock's seconds,
// thirty of them (the thirtieth is the time's-up screen).
constexpr int ROUND_TICKS = 30;

// Each of the first ROUND_TICKS updates' first byte against its tick's
// moment: lateness, drift, and the bytes of the stars (ticks 1 to 29).
void printTicks(const std::vector<Update>& updates, Instant start);

}  // namespace lexumo::bench
