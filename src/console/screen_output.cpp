/*
 * Draws the console's text into its cell grid, at a cursor that the calls share along with the
 * current colours. Text, numbers and spaces all come down to putChar, which fills one cell and
 * moves the cursor on, while lineEnd starts the next row or scrolls. Changes to the cells or the
 * width call redescribe, so that the screen's description is made afresh. Only the bell shows the
 * screen from here.
 */
#include <algorithm>
#include <string>

#include "console.h"
#include "number_text.h"

namespace lexumo {
namespace {

constexpr unsigned char BELL = 7;
constexpr unsigned char HIDDEN = 255;  // takes no cell

// Foregrounds 16-31 are the colours 0-15 blinking, so 20 gives colour 4 with blink set; a
// background of 12 shows as 4.
Cell blankCell(int foreground, int background) {
    return Cell{' ', static_cast<std::uint8_t>(foreground % 16),
                static_cast<std::uint8_t>(background % 8), foreground >= 16};
}

// Both rows are included, and the full 80 stored cells of each are filled even on a 40-column
// screen.
void fillRows(Screen& screen, int firstRow, int lastRow, Cell blank) {
    auto first = screen.cells.begin() + (firstRow - 1) * WIDE_COLUMNS;
    auto last = screen.cells.begin() + lastRow * WIDE_COLUMNS;
    std::fill(first, last, blank);
}

}  // namespace

void Console::clearScreen() {
    fillRows(screen_, 1, SCREEN_ROWS, blankCell(foreground_, background_));
    row_ = 1;
    column_ = 1;
    redescribe();
}

void Console::setTextWidth(int width) {
    if (width != NARROW_COLUMNS && width != WIDE_COLUMNS) {
        reportFatalError("Illegal function call");
    }
    // Asking for the width already set keeps the text, the colours and the cursor; a real change
    // resets them all, the border too.
    if (width == screen_.width) {
        return;
    }
    screen_ = Screen{};
    screen_.width = width;
    foreground_ = 7;
    background_ = 0;
    row_ = 1;
    column_ = 1;
    redescribe();
}

void Console::moveCursor(int row, int column) {
    if (row < 1 || row > SCREEN_ROWS || column < 1 || column > screen_.width) {
        reportFatalError("Illegal function call");
    }
    row_ = row;
    column_ = column;
}

void Console::setColors(int foreground, std::optional<int> background,
                        std::optional<int> border) {
    auto outside = [](std::optional<int> value, int highest) {
        return value && (*value < 0 || *value > highest);
    };
    // All three values are checked before the first is stored; a background or border left out
    // keeps its present value.
    if (outside(foreground, 31) || outside(background, 15) || outside(border, 15)) {
        reportFatalError("Illegal function call");
    }
    foreground_ = foreground;
    background_ = background.value_or(background_);
    screen_.border = border.value_or(screen_.border);
}

// A text that does not fit in what is left of the row starts on the next
// one, unless it could not fit on any row.
void Console::putText(std::string_view text) {
    // The cells left, counting the cursor's own: 3 at column 78 of 80, and 0 once the row is full.
    int room = screen_.width - column_ + 1;
    if (std::ssize(text) > room && column_ != 1) {
        lineEnd();
    }
    for (char c : text) {
        putChar(static_cast<unsigned char>(c));
    }
}

void Console::putLine(std::string_view text) {
    putText(text);
    lineEnd();
}

void Console::putNumber(float value, bool withLineEnd) {
    putText(numberText(value) + " ");
    if (withLineEnd) {
        lineEnd();
    }
}

void Console::putSpaces(int count) {
    if (count < 0) {
        return;
    }
    // Whole rows of spaces drop out: 85 on an 80-column screen writes 5, and 80 writes none.
    for (int i = 0; i < count % screen_.width; ++i) {
        putChar(' ');
    }
}

// Shows the screen first, so that what was drawn before the bell is seen
// with it.
void Console::ringBell() {
    platform_.show(view());
    platform_.bell();
}

// Row 25 lies outside the scrolling window, so a line end there scrolls rows
// 1-24 like one on row 24 does.
void Console::lineEnd() {
    redescribe();
    column_ = 1;
    if (row_ < SCROLL_ROWS) {
        ++row_;
        return;
    }
    auto rowStart = [this](int row) { return screen_.cells.begin() + (row - 1) * WIDE_COLUMNS; };
    // Rows 2-24 move up onto 1-23; copying forwards is right here because the target starts before
    // the source.
    std::copy(rowStart(2), rowStart(SCROLL_ROWS + 1), rowStart(1));
    fillRows(screen_, SCROLL_ROWS, SCROLL_ROWS, blankCell(foreground_, background_));
    row_ = SCROLL_ROWS;
}

void Console::putChar(unsigned char ch) {
    if (ch == BELL) {
        ringBell();
        return;
    }
    if (ch == HIDDEN) {
        return;
    }
    // A full row leaves the cursor one past the width, and the row ends only when another
    // character comes. So putLine with exactly 80 characters from column 1 moves down one row, not
    // two.
    if (column_ > screen_.width) {
        lineEnd();
    }
    Cell cell = blankCell(foreground_, background_);
    cell.ch = ch;
    screen_.at(row_, column_) = cell;
    ++column_;
    redescribe();
}

}  // namespace lexumo
