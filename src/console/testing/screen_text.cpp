/*
 * Reads screen cells as raw bytes, one a cell, so column n of a row is at index n - 1.
 */
#include "console/testing/screen_text.h"

namespace lexumo::testing {

std::string cellsText(const Screen& screen, int row, int column, int length) {
    std::string text;
    for (int c = column; c < column + length; ++c) text += static_cast<char>(screen.at(row, c).ch);
    return text;
}

std::string rowText(const Screen& screen, int row) { return cellsText(screen, row, 1, screen.width); }

}  // namespace lexumo::testing
