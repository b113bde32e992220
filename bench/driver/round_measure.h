#pragma once

#include "options.h"
#include "pty_child.h"

namespace lexumo::bench {

// One round, from the play screen to the end of the last board's wait:
// the ticks' lateness against the round clock's start (as the program
// reports it, else the play screen's first byte), the stars' bytes, the
// wake-ups per tick, and the CPU of the whole round with its two blinking
// key waits of `options.seconds` each; the round's output is kept as a
// recording for bench/replay when asked for.
void measureRound(PtyChild& child, const Options& options, bool startReported);

}  // namespace lexumo::bench
