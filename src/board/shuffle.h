#pragma once

#include "console/console.h"
#include "records/board.h"

namespace lexumo {

// Lays the sixteen dice into the board's cells, each die once, one face up,
// by stirred draws; draws nothing on the screen.
void shuffleBoard(Console& console, const DieTable& dice, Board& board);

}  // namespace lexumo
