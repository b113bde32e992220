#pragma once

#include <string_view>

#include "console/console.h"
#include "records/block_art.h"
#include "records/board.h"

namespace lexumo {

constexpr int TICK_SECONDS = 6;
constexpr int CLOCK_START = 36;
constexpr int CLOCK_END = 6;

constexpr std::string_view LAST_BOARD_PROMPT = "PRESS ANY KEY TO SEE LAST BOARD";
constexpr std::string_view SCORES_PROMPT = "PRESS ANY KEY TO ENTER SCORES";

// Where the next star of the bar goes: from CLOCK_START leftwards, one a
// tick; at CLOCK_END the round is over.
struct RoundClock {
    int starColumn = CLOCK_START;
};

// Sets the clock and arms the ticker with onClockTick for this board; draws
// nothing.
void startRoundClock(Console& console, RoundClock& clock, const Board& board,
                     const BlockArt& art);
// Idles with the cursor on row 23 until the thirtieth tick has run the
// time's-up sequence to its end.
void waitForRoundEnd(Console& console, const RoundClock& clock);
// One tick: a star in 14 on 0 on the bar, which stays in force, the cursor
// at the start of the row below; the thirtieth runs the time's-up sequence
// instead.
void onClockTick(Console& console, RoundClock& clock, const Board& board, const BlockArt& art);
// Stops the ticker, rings five bells over TIME'S UP until a key comes, then
// shows the last board until another key; leaves 1 on 2 in force, the
// border colour 3 and the cursor at row 22, column 15.
void runTimeUp(Console& console, const Board& board, const BlockArt& art);

}  // namespace lexumo
