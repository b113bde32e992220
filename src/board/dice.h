#pragma once

#include "console/console.h"
#include "records/board.h"

namespace lexumo {

// Fills the table with the game's sixteen dice, six faces each.
void loadDieTable(DieTable& dice);
// The text of face `face` (1-6) of die `die` (1-16): a letter, or "Qu".
const std::string& faceText(const DieTable& dice, int die, int face);
// Draws a die, then a face, from the console's random numbers; the screen,
// colours and cursor are untouched.
DieDraw drawDie(Console& console);
// drawDie after stirring the generator by the time of day, which it reads
// twice; the screen, colours and cursor are untouched.
DieDraw drawDieStirred(Console& console);
// Takes `count` random numbers and throws them away.
void discardRandom(Console& console, int count);

}  // namespace lexumo
