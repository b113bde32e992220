#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "console/terminal_picture.h"
#include "console/testing/capture.h"
#include "console/testing/wait.h"
#include "console/testing/watched_screen.h"

namespace lexumo::testing {

// A console position, counted from 1.
struct Position {
    int row;
    int column;
    bool operator==(const Position&) const = default;
};

// A whole console screen as the players should see it: the console's own
// cells and border, and where the cursor shows. Text is put in the colour
// numbers the program passes (foreground 16-31 blinks, backgrounds 8-15
// show as 0-7).
struct Picture : Screen {
    std::optional<Position> cursor;  // shown only during line entry

    Picture(int screenWidth, int background);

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
using Legend = std::map<char, Cell>;  // the character of a Cell is not used

// Reads picture `name`; a letter of `recoloured` takes its colours from
// there instead (the caller's colours on a screen it cleared).
Picture readPicture(const std::string& name, const Legend& recoloured = {});

// The console's screen shows `picture`: every cell's glyph and colours, and
// the border.
::testing::AssertionResult showsPicture(const Screen& screen, const Picture& picture);

std::string repeated(std::string_view piece, int count);

// Where the terminal front end places `picture` on a terminal of `rows` x
// `columns` (imageArea); none when it does not fit.
std::optional<TermArea> areaOf(const Picture& picture, int rows, int columns);

// The console cell at (row, column), counted from 1, as `frame` shows a
// screen `width` columns wide (placed as a blank screen is); the frame must
// be large enough for it.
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
