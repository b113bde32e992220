#include "board/shuffle.h"

#include <algorithm>

#include "board/dice.h"

namespace lexumo {

// Lays every die once: each cell takes stirred draws until one brings a die
// not yet laid; a rejected draw's face goes with its die.
void shuffleBoard(Console& console, const DieTable& dice, Board& board) {
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        const auto laid = board.cellDie.begin();
        DieDraw draw = drawDieStirred(console);
        while (std::find(laid, laid + cell, draw.die) != laid + cell) {
            draw = drawDieStirred(console);
        }
        board.cellText[cell] = faceText(dice, draw.die, draw.face);
        board.cellDie[cell] = draw.die;
    }
}

}  // namespace lexumo
