/*
 * Checks the text mode drawing by working each pixel out a second way: drawCell goes from a cell
 * to its pixels, while expectedDot goes from a pixel back to its cell and dot. Each case fills a
 * Screen, draws it in given blink phases and compares the whole image. Further tests pin some
 * glyph bytes, the rectangles that redrawChanged returns and the placing of cells. The tests that
 * draw need the default font file on the machine, as font() loads it from DEFAULT_FONT_PATH.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/vga/text_image.h"
#include "console/vga/vga_font.h"

namespace lexumo {
namespace {

// The glyphs are those of the default font file: every expected pixel below
// is read from its bitmap.
const VgaFont& font() {
    // Loaded at the first call and shared by the tests after it. If loading throws, the static
    // stays uninitialised and the next call tries again.
    static const VgaFont loaded = loadVgaFont(std::string(DEFAULT_FONT_PATH));
    return loaded;
}

// Row and column count from 1, as Screen::at takes them.
struct Placed {
    int row;
    int column;
    Cell cell;
};

struct ImageCase {
    std::string name;
    int width;
    std::vector<Placed> cells;
    BlinkPhases phases;
    bool cursorVisible;
    int cursorRow;
    // May be one past the last column, as in the case with 41 on a screen of 40.
    int cursorColumn;
};

// The palette number the text mode shows at image pixel (x, y), worked out
// from the pixel back to its cell and dot.
int expectedDot(const ImageCase& c, const Screen& screen, int x, int y) {
    // The image is 720 pixels wide, so 40 columns give 18 pixels a cell, two for each of its 9
    // dots. There x = 37 is dot 18 of its line: column 3, dot 0.
    const int dotWidth = c.width == 40 ? 2 : 1;
    const int dotX = x / dotWidth;
    const int column = dotX / 9 + 1;
    const int dot = dotX % 9;
    const int row = y / 16 + 1;
    const int line = y % 16;
    const Cell& cell = screen.at(row, column);
    const int cursorColumn = std::min(c.cursorColumn, c.width);
    // Tested before blinking, so the cursor's two lines show in the foreground even over a cell
    // whose text is hidden.
    if (c.cursorVisible && c.phases.cursor && row == c.cursorRow && column == cursorColumn &&
        (line == 13 || line == 14)) {
        return cell.fg;
    }
    if (cell.blink && !c.phases.text) {
        return cell.bg;
    }
    const std::uint8_t bits = font().glyphs[cell.ch][static_cast<std::size_t>(line)];
    bool on;
    if (dot < 8) {
        // Bit 7 is the leftmost dot, so dot 0 shifts by 7 and dot 7 by 0.
        on = (bits >> (7 - dot)) & 1;
    } else {
        // The ninth dot has no bit of its own: for 0xC0 to 0xDF it repeats bit 0, the eighth dot,
        // and for other characters it is background.
        on = cell.ch >= 0xC0 && cell.ch <= 0xDF && (bits & 1);
    }
    return on ? cell.fg : cell.bg;
}

Cell cell(unsigned char ch, int fg, int bg, bool blink = false) {
    return {ch, static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg), blink};
}

TEST(TextImage, EveryPixelAsTheTextModeShowsIt) {
    // 0xDF and 0xE0 stand side by side in the line glyph case because they lie on either side of
    // the range's upper end: the first may run into the ninth dot, the second may not.
    const std::vector<ImageCase> cases = {
        {"blank screen", 80, {}, {true, true}, false, 1, 1},
        {"letters in colours", 80, {{1, 1, cell('A', 14, 1)}, {25, 80, cell('g', 15, 4)}, {12, 40, cell(0x82, 3, 6)}}, {true, true}, false, 1, 1},
        {"line glyphs run into the ninth column", 80,
         {{2, 2, cell(0xC9, 15, 1)}, {2, 3, cell(0xCD, 15, 1)}, {2, 4, cell(0xBB, 15, 1)}, {3, 2, cell(0xDB, 12, 0)},
          {3, 3, cell(0xB1, 7, 0)}, {3, 4, cell(0xDF, 10, 2)}, {3, 5, cell(0xE0, 10, 2)}}, {true, true}, false, 1, 1},
        {"40 columns doubles every dot", 40,
         {{1, 1, cell('W', 14, 2)}, {13, 20, cell(0xC4, 11, 5)}, {25, 40, cell(0xB2, 9, 7)}}, {true, true}, false, 1, 1},
        {"blinking cell in the on phase", 40, {{5, 5, cell('*', 20 - 16, 2, true)}, {5, 6, cell('*', 4, 2)}}, {true, true}, false, 1, 1},
        {"blinking cell in the off phase shows its background", 40,
         {{5, 5, cell('*', 4, 2, true)}, {5, 6, cell('*', 4, 2)}, {6, 5, cell(0xDB, 15, 1, true)}}, {false, false}, false, 1, 1},
        {"cursor in the on phase", 80, {{24, 10, cell('5', 14, 1)}}, {true, true}, true, 24, 10},
        {"cursor in its off phase, text in its on phase", 80, {{24, 10, cell('5', 14, 1)}, {1, 1, cell('*', 4, 2, true)}},
         {true, false}, true, 24, 10},
        {"cursor in its on phase, text in its off phase", 80, {{24, 10, cell('5', 14, 1)}, {1, 1, cell('*', 4, 2, true)}},
         {false, true}, true, 24, 10},
        {"cursor past the edge stands in the last column", 40, {{3, 40, cell('x', 2, 0)}}, {true, true}, true, 3, 41},
        {"cursor hidden outside line entry", 80, {{24, 10, cell('5', 14, 1)}}, {true, true}, false, 24, 10},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen;
        screen.width = c.width;
        for (const Placed& p : c.cells) screen.at(p.row, p.column) = p.cell;
        const View view{screen, c.cursorRow, c.cursorColumn, c.cursorVisible};
        TextImage image;
        // 99 is no palette number, so a pixel that the drawing leaves out counts as wrong instead
        // of passing by chance.
        image.dots.fill(99);
        drawTextImage(image, font(), view, c.phases);
        int wrong = 0;
        for (int y = 0; y < IMAGE_HEIGHT; ++y) {
            for (int x = 0; x < IMAGE_WIDTH; ++x) {
                // The count goes up for every wrong pixel, but only the first three are described,
                // which keeps a badly broken image from flooding the output.
                if (image.at(x, y) != expectedDot(c, screen, x, y) && ++wrong <= 3) {
                    // Made an int because a std::uint8_t would print as a character.
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int{image.at(x, y)}
                                  << ", not " << expectedDot(c, screen, x, y);
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// The glyphs the game draws, as the font file has them.
TEST(TextImage, TheGamesGlyphsComeFromTheFontFile) {
    EXPECT_EQ(font().glyphs[0xC9][5], 0x3f);  // the double frame's corner
    EXPECT_EQ(font().glyphs[0xCD][5], 0xff);
    EXPECT_EQ(font().glyphs[0xB1][0], 0x55);  // the medium shade
    EXPECT_EQ(font().glyphs['A'][5], 0xc6);
}

// After a whole drawing, only the cells whose look changed are drawn
// again, one rectangle for each run of them in a row: a blink turn redraws
// the blinking cells alone, and the image ends as a whole drawing leaves it.
TEST(TextImage, RedrawsTheRunsOfChangedCells) {
    Screen screen;
    screen.width = 40;
    screen.at(2, 3) = cell('a', 7, 0, true);
    screen.at(2, 4) = cell('b', 7, 0, true);
    screen.at(2, 9) = cell('c', 7, 0, true);
    screen.at(5, 40) = cell('d', 7, 0);
    const View view{screen, 1, 1, false};
    TextImage image;
    CellLooks shown;
    // Fills `shown`, against which the calls of redrawChanged below compare.
    drawTextImage(image, font(), view, {true, true}, shown);
    EXPECT_TRUE(redrawChanged(image, font(), view, {true, true}, shown).empty());
    // Only the text phase turns. Columns 3 and 4 join into one run at x = 2 * 18 = 36, two cells
    // wide; column 9 stands alone at x = 8 * 18 = 144.
    EXPECT_EQ(redrawChanged(image, font(), view, {false, true}, shown),
              (std::vector<PixelRect>{{36, 16, 36, 16}, {144, 16, 18, 16}}));
    // A change in the last column checks that a run reaching the row's end is still closed: x = 39
    // * 18 = 702, y = 4 * 16 = 64.
    screen.at(5, 40) = cell('e', 7, 0);
    EXPECT_EQ(redrawChanged(image, font(), view, {false, true}, shown),
              (std::vector<PixelRect>{{702, 64, 18, 16}}));
    TextImage whole;
    drawTextImage(whole, font(), view, {false, true});
    EXPECT_EQ(image.dots, whole.dots);
}

TEST(TextImage, CellRectangles) {
    EXPECT_EQ(cellRect(80, 1, 1), (PixelRect{0, 0, 9, 16}));
    EXPECT_EQ(cellRect(80, 25, 80), (PixelRect{711, 384, 9, 16}));
    EXPECT_EQ(cellRect(40, 2, 3), (PixelRect{36, 16, 18, 16}));
}

}  // namespace
}  // namespace lexumo
