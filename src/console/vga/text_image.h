#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "console/platform.h"
#include "vga_blink.h"
#include "vga_font.h"

namespace lexumo {

// The text mode's picture: 25 rows of 16-dot cells, 9 dots wide in 80
// columns, 18 (every dot doubled) in 40.
constexpr int IMAGE_WIDTH = 720;
constexpr int IMAGE_HEIGHT = 400;
constexpr int CELL_HEIGHT = 16;
constexpr int CELL_DOTS = 9;
// The scan lines of its cell that the cursor covers.
constexpr int CURSOR_FIRST_LINE = 13;
constexpr int CURSOR_LAST_LINE = 14;
// The line-drawing glyphs, whose eighth dot column runs on into the ninth.
constexpr unsigned char FIRST_LINE_GLYPH = 0xC0;
constexpr unsigned char LAST_LINE_GLYPH = 0xDF;

// The picture as palette numbers, row by row.
struct TextImage {
    std::array<std::uint8_t, IMAGE_WIDTH * IMAGE_HEIGHT> dots{};

    std::uint8_t at(int x, int y) const { return dots[static_cast<std::size_t>(y * IMAGE_WIDTH + x)]; }
    std::uint8_t& at(int x, int y) { return dots[static_cast<std::size_t>(y * IMAGE_WIDTH + x)]; }
};

// What a cell shows at one moment: a blinking cell in the text's off phase
// shows its background alone; the cursor shows in its own on phase.
struct CellLook {
    unsigned char ch = ' ';
    std::uint8_t fg = 7;
    std::uint8_t bg = 0;
    bool cursor = false;
    bool operator==(const CellLook&) const = default;
};

CellLook cellLook(const View& view, int row, int column, BlinkPhases phases);

// Pixels of the image: a rectangle counted from 0.
struct PixelRect {
    int x;
    int y;
    int width;
    int height;
    bool operator==(const PixelRect&) const = default;
};

// Where cell (row, column) of a screen `width` columns wide lies.
PixelRect cellRect(int width, int row, int column);

// Draws one cell of a screen `width` columns wide.
void drawCell(TextImage& image, const VgaFont& font, int width, int row, int column,
              const CellLook& look);

// The look of every cell of a screen as last drawn, row by row, each row
// as wide as the widest screen.
using CellLooks = std::array<CellLook, SCREEN_ROWS * WIDE_COLUMNS>;

// Draws every cell of `view`; with `shown`, notes each cell's look there.
void drawTextImage(TextImage& image, const VgaFont& font, const View& view, BlinkPhases phases);
void drawTextImage(TextImage& image, const VgaFont& font, const View& view, BlinkPhases phases,
                   CellLooks& shown);

// Draws the cells of `view` whose look differs from `shown`, notes them
// there, and gives the image pixels they cover: one rectangle for each run
// of changed cells in a row.
std::vector<PixelRect> redrawChanged(TextImage& image, const VgaFont& font, const View& view,
                                     BlinkPhases phases, CellLooks& shown);

}  // namespace lexumo
