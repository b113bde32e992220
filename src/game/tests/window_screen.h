#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/testing/capture.h"
#include "console/testing/picture.h"
#include "console/testing/x_session.h"
#include "console/vga/vga_font.h"

namespace lexumo::acceptance {

using testing::Picture;
using testing::Position;
using testing::SeenScreen;
using testing::WindowPixels;

// The palette colour of a pixel, or UNKNOWN_COLOUR.
int paletteColourOf(std::uint32_t rgb);

// A window read back as the console's cells.
struct WindowScreen {
    int width = 0;                       // 40 or 80, as the picture shows
    SeenScreen seen;                     // 25 rows of the width, as a terminal's cells: "?" where no glyph fits
    std::optional<int> border;           // the margin's colour, when it is one
    bool marginEven = true;              // every margin pixel of one colour
    std::optional<Position> cursor;      // where cursor lines are seen
    std::vector<std::string> problems;   // pixels that fit no image
};

// Reads the console's cells from a window's pixels: every image pixel where
// a window pixel shows it alone, each cell's two colours and bitmap giving
// its glyph from `font`. The picture stands as the window front end scales
// it (with whole scan lines for `wholeLines`).
WindowScreen readWindow(const WindowPixels& window, bool wholeLines, const VgaFont& font);

// What besides its cells the window shows wrong for `picture`: an unreadable
// pixel, a margin not all of the border's colour, a cursor astray.
std::string windowProblem(const WindowScreen& window, const Picture& picture);

}  // namespace lexumo::acceptance
