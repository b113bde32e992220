#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform.h"

namespace lexumo {

// One cell of the real terminal as the program paints it: a code page 437
// glyph in palette colours (a margin cell may have a background of 8-15).
struct TermCell {
    unsigned char ch = ' ';
    std::uint8_t fg = 7;
    std::uint8_t bg = 0;
    bool operator==(const TermCell&) const = default;
};

// A terminal position, counted from 0 as curses counts.
struct TermPosition {
    int row;
    int column;
    bool operator==(const TermPosition&) const = default;
};

// What the whole terminal is to show.
struct TermPicture {
    int rows;
    int columns;
    std::vector<TermCell> cells;  // row by row
    // Where the console's cursor stands, seen or not: a terminal that cannot
    // hide its cursor shows it there. None when its row is not shown.
    std::optional<TermPosition> cursor;
    bool cursorShown = false;  // only where a line is entered

    TermCell& at(int row, int column) { return cells[static_cast<std::size_t>(row * columns + column)]; }
    const TermCell& at(int row, int column) const {
        return cells[static_cast<std::size_t>(row * columns + column)];
    }
};

// Terminal columns per console cell: 2 for a 40-column screen on a terminal
// of at least 80 x 24, so it looks as large as it did; else 1.
int cellScale(int width, int rows, int columns);

// Arms of a box-drawing glyph, each 0 (none), 1 (single) or 2 (double).
struct BoxArms {
    int up = 0;
    int down = 0;
    int left = 0;
    int right = 0;
};

// The arms of code page 437 glyph `ch`; all 0 for a glyph that draws no box.
BoxArms boxArms(unsigned char ch);

// What fills the right half of a doubled cell: the same glyph for shades
// and blocks, the horizontal line for a box glyph that runs on to the
// right, else a blank.
unsigned char rightHalf(unsigned char ch);

// Where the console's image stands on the terminal, counted from 0, and
// the console row shown on its top row.
struct TermArea {
    int top;
    int left;
    int rows;
    int columns;
    int firstRow = 1;
    bool operator==(const TermArea&) const = default;
};

// True when console row `row` shows nothing: only blanks (blank, 0, 255)
// on one background colour, and not the cursor's row. Such a row may be
// left out on a terminal one row short; a row of several background colours
// draws something and is kept.
bool rowShowsNothing(const View& view, int row);

// The image's area for `view` on a terminal of `rows` x `columns`; nothing
// when it does not fit. On 24 rows the image leaves out row 25, or else
// row 1, when that row shows nothing.
std::optional<TermArea> imageArea(const View& view, int rows, int columns);

// The terminal's picture of `view` on a terminal of `rows` x `columns`: the
// screen centred, the margin in the border colour; blinking cells blank in
// the off phase; a notice asking for a larger window when it does not fit,
// which says that what is typed meanwhile is kept.
TermPicture composePicture(const View& view, int rows, int columns, bool blinkOn);

// Writes the image of `view` and its cursor's place into `area` of `picture`,
// leaving the margin as it is.
void composeImage(const View& view, bool blinkOn, const TermArea& area, TermPicture& picture);
// Writes console row `row` of the image of `view` into `area` of `picture`.
void composeRow(const View& view, bool blinkOn, const TermArea& area, int row, TermPicture& picture);
// Writes the place of the cursor of `view` in `area` into `picture`.
void placeImageCursor(const View& view, const TermArea& area, TermPicture& picture);

// The sixteen-colour palette in terminal colour numbers: the classic VGA
// colours' nearest in the xterm 256-colour set, and the ANSI numbering of
// the eight base colours (palette 1 is blue, ANSI 1 is red).
constexpr std::array<short, 16> VGA_IN_256_COLOURS{16,  19,  34,  37,  124, 127, 130, 248,
                                                   240, 63,  83,  87,  203, 207, 227, 231};
constexpr std::array<short, 8> ANSI_COLOURS{0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace lexumo
