#pragma once

#include "board/board.h"
#include "console/console.h"

namespace lexumo {

void loadDieTable(DieTable& dice);
const std::string& faceText(const DieTable& dice, int die, int face);
DieDraw drawDie(Console& console);
DieDraw drawDieStirred(Console& console);
void discardRandom(Console& console, int count);

}  // namespace lexumo
