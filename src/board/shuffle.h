#pragma once

#include "console/console.h"
#include "game/records.h"

namespace lexumo {

void shuffleBoard(Console& console, const DieTable& dice, Board& board);

}  // namespace lexumo
