/*
 * Finds out whether the visible part of the text screen's grid holds a blinking cell, and ends the
 * program when a checked build catches a cell outside it.
 */
#include "screen.h"

#include <cstdio>
#include <cstdlib>

namespace lexumo {

bool hasBlinkingCell(const Screen& screen) {
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        // Stops at the width: in 40 columns a stored row still has 80 cells.
        for (int column = 1; column <= screen.width; ++column) {
            if (screen.at(row, column).blink) {
                return true;
            }
        }
    }
    return false;
}

void failCellCheck(int row, int column, int width) {
    std::fprintf(stderr, "Screen::at(%d, %d) is outside the %d x %d screen\n", row, column,
                 SCREEN_ROWS, width);
    std::abort();
}

}  // namespace lexumo
