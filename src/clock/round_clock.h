#pragma once

#include "board/board.h"
#include "console/console.h"
#include "screens/block_art.h"

namespace lexumo {

constexpr int TICK_SECONDS = 6;
constexpr int CLOCK_START = 36;
constexpr int CLOCK_END = 6;

struct RoundClock {
    int starColumn = CLOCK_START;
};

// Sets the clock and arms the ticker with onClockTick for this board.
void startRoundClock(Console& console, RoundClock& clock, const Board& board,
                     const BlockArt& art);
// Idles until the thirtieth tick has run the time's-up sequence to its end.
void waitForRoundEnd(Console& console, const RoundClock& clock);
void onClockTick(Console& console, RoundClock& clock, const Board& board, const BlockArt& art);
void runTimeUp(Console& console, const Board& board, const BlockArt& art);

}  // namespace lexumo
