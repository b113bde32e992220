#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/testing/capture.h"
#include "console/testing/picture.h"
#include "console/vga/vga_font.h"

namespace lexumo::testing {

// Pixels of a window as the X server holds them, 0x00RRGGBB.
struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Reads xwd's dump of a 24-bit TrueColor window, 32 bits a pixel.
std::optional<WindowPixels> parseXwd(const std::string& bytes);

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

}  // namespace lexumo::testing
