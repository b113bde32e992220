#pragma once

#include "console/console.h"
#include "game/records.h"

namespace lexumo {

// Sets the clock and arms the ticker with onClockTick for this board.
void startRoundClock(Console& console, RoundClock& clock, const Board& board,
                     const BlockArt& art);
// Idles until the thirtieth tick has run the time's-up sequence to its end.
void waitForRoundEnd(Console& console, const RoundClock& clock);
void onClockTick(Console& console, RoundClock& clock, const Board& board, const BlockArt& art);
void runTimeUp(Console& console, const Board& board, const BlockArt& art);

}  // namespace lexumo
