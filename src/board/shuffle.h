#pragma once

#include "board/board.h"
#include "console/console.h"

namespace lexumo {

void shuffleBoard(Console& console, const DieTable& dice, Board& board);

}  // namespace lexumo
