#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "console/testing/capture.h"
#include "console/testing/wait.h"
#include "console/testing/watched_screen.h"

namespace lexumo::testing {

// One console cell as the players should see it.
struct Shown {
    std::string glyph = " ";
    int fg = 7;
    int bg = 0;
    bool blink = false;
};

// A console position, counted from 1.
struct Position {
    int row;
    int column;
    bool operator==(const Position&) const = default;
};

// A whole console screen as the players should see it, drawn with the
// colour numbers the program passes (foreground 16-31 blinks, backgrounds
// 8-15 show as 0-7), and the border around it.
struct Picture {
    int width;
    int border = 0;
    std::vector<Shown> cells;
    std::optional<Position> cursor;  // shown only during line entry

    Picture(int screenWidth, int background);

    Shown& at(int row, int column) { return cells[static_cast<std::size_t>((row - 1) * width + column - 1)]; }
    const Shown& at(int row, int column) const {
        return cells[static_cast<std::size_t>((row - 1) * width + column - 1)];
    }

    // Writes UTF-8 `text` from (row, column) on.
    Picture& put(int row, int column, std::string_view text, int foreground, int background);
};

// A screen cleared in `foreground` on `background`: blanks only.
Picture clearedPicture(int width, int foreground, int background);

// Expected pictures are written once, as text, in the tests folder of the
// layer that draws the screen: src/<layer>/tests/pictures/<name>.txt, read
// as "<layer>/<name>". A picture file holds
//     width 40            the screen's width
//     border cyan         the border colour (optional; black)
//     text                then 25 rows of `width` glyphs between bars: |...|
//     colours             then 25 rows of one legend letter a cell: |...|
//     legend              then a line a letter: "b blue on black, blinking"
// and # comments. Colours are named as colourName names them.
using Legend = std::map<char, Shown>;  // the glyph of a Shown is not used

// Reads picture `name`; a letter of `recoloured` takes its colours from
// there instead (the caller's colours on a screen it cleared).
Picture readPicture(const std::string& name, const Legend& recoloured = {});

// The console's screen shows `picture`: every cell's glyph and colours, and
// the border.
::testing::AssertionResult showsPicture(const Screen& screen, const Picture& picture);

std::string repeated(std::string_view piece, int count);

// Where the console's screen stands on a terminal of `rows` x `columns`: a
// 40-column screen takes two terminal columns per cell once the terminal
// has 80 x 24, and the image is centred. On 24 rows the console row
// `firstRow` (1 or 2) stands on the top row; 0 when neither outer row may
// be left out.
struct Layout {
    int width;
    int scale;
    int top;
    int left;
    int firstRow;
    bool fits;
};

Layout layoutOf(int width, int rows, int columns, int firstRow = 1);

// The layout of `picture`: on 24 rows its row 25 is left out if it shows
// nothing (blanks on one background, no cursor), else row 1 if that does.
Layout layoutOf(const Picture& picture, int rows, int columns);

// The console cell at (row, column), counted from 1, as `frame` shows it.
const SeenCell& consoleCell(const SeenScreen& frame, int width, int row, int column);

// Waits until `watched` shows what `expected` makes of its frame (nothing:
// not yet), cursor and border included, with every blinking text seen in
// both phases unless `blinkPhases` is off (for a screen that stays up only
// briefly). Returns "" when it did, else what was wrong last.
std::string waitForPicture(const WatchedScreen& watched,
                           const std::function<std::optional<Picture>(const SeenScreen&)>& expected,
                           Milliseconds limit = std::chrono::seconds(30), bool blinkPhases = true,
                           Milliseconds interval = Milliseconds(10));

// The same for one picture.
std::string waitForPicture(const WatchedScreen& watched, const Picture& picture,
                           Milliseconds limit = std::chrono::seconds(30), bool blinkPhases = true,
                           Milliseconds interval = Milliseconds(10));

}  // namespace lexumo::testing
