#pragma once

#include "board/board.h"
#include "console/console.h"
#include "players/roster.h"
#include "screens/block_art.h"

namespace lexumo {

void drawPlayScreen(Console& console, const Board& board, const PlayerRoster& roster,
                    const BlockArt& art);
void drawBoard(Console& console, const Board& board, const BlockArt& art, int topRow);
void drawScorePanel(Console& console, const PlayerRoster& roster);
void drawClockFrame(Console& console, const BlockArt& art);

}  // namespace lexumo
