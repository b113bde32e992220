/*
 * Reads a picture of the console's window back into text cells and compares its margin and cursor
 * with an expected picture. Window pixels become image dots as palette numbers, the dots settle
 * whether the screen has 40 or 80 columns, and blocks of 16 x 9 dots are looked up by bitmap in
 * the font. What cannot be read travels on as UNKNOWN_COLOUR or "?" instead of stopping the
 * reading. windowProblem works on the result of readWindow and leaves the comparison of the cells
 * to its caller.
 */
#include "window_screen.h"

#include <algorithm>
#include <array>
#include <map>

#include "console/cp437.h"
#include "console/terminal_picture.h"
#include "console/vga/image_scale.h"
#include "console/vga/text_image.h"

namespace lexumo::acceptance {
namespace {

using testing::colourName;
using testing::SeenCell;
using testing::UNKNOWN_COLOUR;


using Bitmap = std::array<std::uint8_t, 16>;

// The glyph of each bitmap, printable characters first so that a blank
// reads as a blank.
std::map<Bitmap, unsigned char> glyphIndex(const VgaFont& font) {
    std::map<Bitmap, unsigned char> index;
    for (int pass = 0; pass < 3; ++pass) {
        for (int ch = 0; ch < 256; ++ch) {
            // Codes 32 to 126 go in first, then 128 to 255, then the control codes and 127.
            // emplace keeps the entry already there, so where glyphs share a bitmap the earliest
            // pass wins, and within it the lowest code.
            const int group = ch >= 32 && ch < 127 ? 0 : ch >= 128 ? 1 : 2;
            if (group == pass) index.emplace(font.glyphs[static_cast<std::size_t>(ch)], static_cast<unsigned char>(ch));
        }
    }
    return index;
}

// For each image pixel along an axis, a window pixel that shows it alone.
std::vector<int> purePixels(const std::vector<AxisTap>& taps, int source) {
    std::vector<int> pure(static_cast<std::size_t>(source), -1);
    for (std::size_t i = 0; i < taps.size(); ++i) {
        // Weight 0 means no neighbour is blended in. The first such window pixel is kept; an image
        // pixel without one stays at -1.
        if (taps[i].weight == 0 && pure[static_cast<std::size_t>(taps[i].first)] < 0) {
            pure[static_cast<std::size_t>(taps[i].first)] = static_cast<int>(i);
        }
    }
    return pure;
}

// The image's pixels as palette numbers, UNKNOWN_COLOUR where no window
// pixel shows one alone or its colour is none of the palette's.
std::vector<int> imageDots(const WindowPixels& window, const ScaleMap& map) {
    const std::vector<int> columns = purePixels(map.columns, IMAGE_WIDTH);
    const std::vector<int> rows = purePixels(map.rows, IMAGE_HEIGHT);
    std::vector<int> dots(static_cast<std::size_t>(IMAGE_WIDTH * IMAGE_HEIGHT), UNKNOWN_COLOUR);
    for (int y = 0; y < IMAGE_HEIGHT; ++y) {
        const int py = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < IMAGE_WIDTH && py >= 0; ++x) {
            const int px = columns[static_cast<std::size_t>(x)];
            // px and py count from the picture's corner, so the area's offset is added to reach
            // the window's own pixels.
            if (px >= 0) dots[static_cast<std::size_t>(y * IMAGE_WIDTH + x)] = paletteColourOf(window.at(map.area.x + px, map.area.y + py));
        }
    }
    return dots;
}

// 40 columns show every dot two pixels wide: no readable pair differs.
int screenWidth(const std::vector<int>& dots) {
    // One differing pair proves 80 columns, but the reverse is no proof: an 80-column screen of a
    // single colour also comes back as 40.
    for (std::size_t i = 0; i + 1 < dots.size(); i += 2) {
        if (dots[i] != UNKNOWN_COLOUR && dots[i + 1] != UNKNOWN_COLOUR && dots[i] != dots[i + 1]) return 80;
    }
    return 40;
}

struct Margin {
    std::optional<int> colour;
    bool even = true;
};

// Compares the pixels outside the picture's area with the first one found there. The colour is set
// even when the margin is uneven, so it means the whole margin only together with `even`; it is
// empty when the picture fills the window.
Margin marginOf(const WindowPixels& window, const PixelRect& area) {
    std::optional<std::uint32_t> first;
    bool even = true;
    for (int y = 0; y < window.height; ++y) {
        for (int x = 0; x < window.width; ++x) {
            if (x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height) continue;
            if (!first) first = window.at(x, y);
            even = even && window.at(x, y) == *first;
        }
    }
    return {first ? std::optional<int>(paletteColourOf(*first)) : std::nullopt, even};
}

// The defaults are the answer for an unreadable cell, which readCell gives by returning {}.
struct ReadCell {
    std::string glyph = "?";
    int fg = UNKNOWN_COLOUR;
    int bg = UNKNOWN_COLOUR;
    bool cursor = false;
    std::string problem;
};

// One cell from its 16 x 9 dots: either of its two colours may be the
// background; the cursor's two lines are set aside when the glyph is not
// found with them.
ReadCell readCell(const int (&dots)[16][9], const VgaFont& font, const std::map<Bitmap, unsigned char>& index) {
    std::vector<int> colours;
    for (const auto& line : dots) {
        for (int c : line) {
            if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
        }
    }
    if (colours.size() > 2 || std::find(colours.begin(), colours.end(), UNKNOWN_COLOUR) != colours.end()) return {};
    // With one colour there is no shape to look up: the cell counts as a blank, its foreground
    // equal to its background.
    if (colours.size() == 1) return {" ", colours[0], colours[0], false, ""};
    // Both choices of background are tried on the full bitmap before either is tried with the
    // cursor taken out, so a glyph that matches as it stands is never read as a cursor.
    for (int withCursor = 0; withCursor < 2; ++withCursor) {
        for (int b = 0; b < 2; ++b) {
            const int bg = colours[static_cast<std::size_t>(b)];
            const int fg = colours[static_cast<std::size_t>(1 - b)];
            Bitmap bitmap{};
            bool cursorLines = true;
            for (int line = 0; line < 16; ++line) {
                for (int dot = 0; dot < 8; ++dot) {
                    // The leftmost dot is the high bit: dots 0 and 7 set give 0x81. The ninth dot
                    // has no bit and is checked further down.
                    if (dots[line][dot] == fg) bitmap[static_cast<std::size_t>(line)] |= static_cast<std::uint8_t>(0x80 >> dot);
                }
                if (line == CURSOR_FIRST_LINE || line == CURSOR_LAST_LINE) {
                    for (int dot = 0; dot < 9; ++dot) cursorLines = cursorLines && dots[line][dot] == fg;
                }
            }
            if (withCursor == 1) {
                if (!cursorLines) continue;
                // A cursor on a blank cell leaves an empty bitmap here, which the index can find
                // directly.
                bitmap[CURSOR_FIRST_LINE] = bitmap[CURSOR_LAST_LINE] = 0;
            }
            unsigned char ch = 0;
            if (const auto found = index.find(bitmap); found != index.end()) {
                ch = found->second;
            } else if (withCursor == 1) {
                // The glyph's own dots on the cursor's lines are hidden: any
                // glyph that agrees on the other lines.
                for (int c = 32; c < 256 && ch == 0; ++c) {
                    Bitmap glyph = font.glyphs[static_cast<std::size_t>(c)];
                    glyph[CURSOR_FIRST_LINE] = glyph[CURSOR_LAST_LINE] = 0;
                    if (glyph == bitmap) ch = static_cast<unsigned char>(c);
                }
            }
            // 0 stands for no match, so the next choice of background or cursor is tried.
            if (ch == 0) continue;
            const bool lineGlyph = ch >= FIRST_LINE_GLYPH && ch <= LAST_LINE_GLYPH;
            bool ninthRight = true;
            for (int line = 0; line < 16; ++line) {
                if (withCursor == 1 && (line == CURSOR_FIRST_LINE || line == CURSOR_LAST_LINE)) continue;
                // The ninth dot repeats the eighth for line glyphs and is background for others.
                // The cursor's lines are left out because the cursor fills all nine dots.
                ninthRight = ninthRight && (dots[line][8] == fg) == (lineGlyph && dots[line][7] == fg);
            }
            return {cp437ToUtf8(std::string(1, static_cast<char>(ch))), fg, bg, withCursor == 1,
                    ninthRight ? "" : "its ninth dot column is wrong"};
        }
    }
    return {};
}

// A palette colour as the terminal front end's 256-colour SGR parameters.
std::string sgr(int base, int colour) {
    return colour < 0 ? std::string("0")
                      : std::to_string(base) + ";5;" + std::to_string(VGA_IN_256_COLOURS[static_cast<std::size_t>(colour)]);
}

}  // namespace

// Only an exact match counts; a shade between two palette colours gives UNKNOWN_COLOUR.
int paletteColourOf(std::uint32_t rgb) {
    for (int c = 0; c < 16; ++c) {
        if (paletteRgb(c) == rgb) return c;
    }
    return UNKNOWN_COLOUR;
}

WindowScreen readWindow(const WindowPixels& window, bool wholeLines, const VgaFont& font) {
    WindowScreen seen;
    const ScaleMap map = scaleMap(window.width, window.height, wholeLines);
    const Margin margin = marginOf(window, map.area);
    seen.border = margin.colour;
    seen.marginEven = margin.even;
    const std::vector<int> dots = imageDots(window, map);
    seen.width = screenWidth(dots);
    seen.seen = SeenScreen{25, seen.width, {}};
    const auto index = glyphIndex(font);
    // Image pixels per dot, which needs the width settled first: 1 at 80 columns, 2 at 40.
    const int dotWidth = IMAGE_WIDTH / seen.width / CELL_DOTS;
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        for (int column = 1; column <= seen.width; ++column) {
            int cellDots[16][9];
            for (int line = 0; line < 16; ++line) {
                for (int dot = 0; dot < 9; ++dot) {
                    // Of a dot's pixels, the first that can be read.
                    const int x = ((column - 1) * CELL_DOTS + dot) * dotWidth;
                    // With nine dots to a cell, dot 4 of column 3 at 40 columns starts at x = (18
                    // + 4) * 2 = 44, and pixel 45 is its second chance.
                    const std::size_t at = static_cast<std::size_t>(((row - 1) * CELL_HEIGHT + line) * IMAGE_WIDTH + x);
                    cellDots[line][dot] = dots[at] == UNKNOWN_COLOUR && dotWidth == 2 ? dots[at + 1] : dots[at];
                }
            }
            const ReadCell cell = readCell(cellDots, font, index);
            // If several cells show cursor lines, the last in reading order stays.
            if (cell.cursor) seen.cursor = Position{row, column};
            if (!cell.problem.empty()) {
                seen.problems.push_back("cell (" + std::to_string(row) + "," + std::to_string(column) + "): " + cell.problem);
            }
            // Unreadable cells are added too, keeping the list row by row with `width` entries to
            // a row.
            seen.seen.cells.push_back(SeenCell{cell.glyph, sgr(38, cell.fg), sgr(48, cell.bg), false, false});
        }
    }
    return seen;
}

std::string windowProblem(const WindowScreen& window, const Picture& picture) {
    if (!window.problems.empty()) return window.problems.front();
    if (!window.border) return "no border around the picture";
    if (!window.marginEven || *window.border != picture.border) {
        return "the margin is not all " + colourName(picture.border) + ", it shows " + colourName(*window.border);
    }
    // Columns are comparable only at equal widths. A window without a cursor passes even if the
    // picture has one; a cursor seen where the picture has none does not.
    if (window.width == picture.width && window.cursor && window.cursor != picture.cursor) {
        return "a cursor at (" + std::to_string(window.cursor->row) + "," + std::to_string(window.cursor->column) +
               ") where the picture has " +
               (picture.cursor ? "it at (" + std::to_string(picture.cursor->row) + "," + std::to_string(picture.cursor->column) + ")"
                               : std::string("none"));
    }
    return "";
}

}  // namespace lexumo::acceptance
