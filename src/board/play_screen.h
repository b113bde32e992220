#pragma once

#include "console/console.h"
#include "records/block_art.h"
#include "records/board.h"
#include "records/roster.h"

namespace lexumo {

// Clears the screen in the colours in force and draws the board (black on
// green), the score panel and the empty clock; leaves 14 on 0 in force and
// the cursor below the clock frame.
void drawPlayScreen(Console& console, const Board& board, const PlayerRoster& roster,
                    const BlockArt& art);
// The grid of shade glyphs with the letters, 17 rows from `topRow` at
// column 2, in the colours in force; leaves the cursor below the grid.
void drawBoard(Console& console, const Board& board, const BlockArt& art, int topRow);
// The SCOREBOARD frame and each player's initials and total in 10 on 2,
// which it leaves in force, the cursor behind the last total.
void drawScorePanel(Console& console, const PlayerRoster& roster);
// The frame of stars, the scale and the empty bar of the clock (rows 19-23);
// leaves 14 on 0 in force and the cursor on row 24.
void drawClockFrame(Console& console, const BlockArt& art);

}  // namespace lexumo
