#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace lexumo {

constexpr int SCREEN_ROWS = 25;
constexpr int SCROLL_ROWS = 24;  // rows 1-24 scroll; row 25 stays put
constexpr int WIDE_COLUMNS = 80;
constexpr int NARROW_COLUMNS = 40;

// One character cell: a code page 437 character in palette colours.
struct Cell {
    unsigned char ch = ' ';
    std::uint8_t fg = 7;  // 0-15
    std::uint8_t bg = 0;  // 0-7
    bool blink = false;
    bool operator==(const Cell&) const = default;
};

// Reports a cell outside the screen on standard error and aborts: the
// checked builds (LEXUMO_CHECKED) stop at the faulty call.
[[noreturn]] void failCellCheck(int row, int column, int width);

// The cell grid of the text screen. It only stores; the console writes it.
struct Screen {
    int width = WIDE_COLUMNS;
    int border = 0;
    std::array<Cell, SCREEN_ROWS * WIDE_COLUMNS> cells{};

    // Row 1 to 25, column 1 to `width`.
    Cell& at(int row, int column) { return cells[index(row, column)]; }
    const Cell& at(int row, int column) const { return cells[index(row, column)]; }
    bool operator==(const Screen&) const = default;

private:
    std::size_t index(int row, int column) const {
#ifdef LEXUMO_CHECKED
        if (row < 1 || row > SCREEN_ROWS || column < 1 || column > width) {
            failCellCheck(row, column, width);
        }
#endif
        return static_cast<std::size_t>((row - 1) * WIDE_COLUMNS + (column - 1));
    }
};

// True when any cell of the visible width blinks.
bool hasBlinkingCell(const Screen& screen);

}  // namespace lexumo
