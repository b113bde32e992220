/*
 * Draws a View as palette numbers in two steps: cellLook boils a cell, the cursor and the blink
 * phases down to a CellLook, and drawCell turns that look into pixels. With the same font and
 * screen width, equal looks give equal pixels, which lets redrawChanged skip cells whose look is
 * unchanged. It needs `shown` to match the image, so a drawTextImage with the same `shown` comes
 * first, and again after a change of font or width, which a look does not record.
 */
#include "text_image.h"

#include <algorithm>

namespace lexumo {
namespace {

bool isLineGlyph(unsigned char ch) {
    return ch >= FIRST_LINE_GLYPH && ch <= LAST_LINE_GLYPH;
}

bool isCursorLine(int line) {
    return line >= CURSOR_FIRST_LINE && line <= CURSOR_LAST_LINE;
}

// Rows are WIDE_COLUMNS apart at any screen width, so a narrow screen leaves the end of each row
// unused.
std::size_t lookIndex(int row, int column) {
    return static_cast<std::size_t>((row - 1) * WIDE_COLUMNS + column - 1);
}

}  // namespace

CellLook cellLook(const View& view, int row, int column, BlinkPhases phases) {
    const Cell& cell = view.screen.at(row, column);
    CellLook look{cell.ch, cell.fg, cell.bg, false};
    if (cell.blink && !phases.text) {
        // Background alone is drawn as a space, which relies on the font's space glyph being
        // blank. The foreground stays, as the cursor may still need it.
        look.ch = ' ';
    }
    // The column is clamped, so 41 on a 40-column screen marks column 40. The row is not: a cursor
    // outside the drawn rows does not show.
    look.cursor = view.cursorVisible && phases.cursor && view.cursorRow == row &&
                  std::clamp(view.cursorColumn, 1, view.screen.width) == column;
    return look;
}

PixelRect cellRect(int width, int row, int column) {
    // 720 / 80 = 9 and 720 / 40 = 18. The width must not be 0, and must divide 720 for the cells
    // to fill the image.
    const int cellWidth = IMAGE_WIDTH / width;
    return {(column - 1) * cellWidth, (row - 1) * CELL_HEIGHT, cellWidth, CELL_HEIGHT};
}

// A dot of the ninth column repeats the eighth for line-drawing glyphs and
// is background for the rest; in 40 columns every dot is two pixels wide.
void drawCell(TextImage& image, const VgaFont& font, int width, int row, int column,
              const CellLook& look) {
    const PixelRect rect = cellRect(width, row, column);
    const int dotWidth = rect.width / CELL_DOTS;
    const bool lineGlyph = isLineGlyph(look.ch);
    for (int line = 0; line < CELL_HEIGHT; ++line) {
        const bool cursorLine = look.cursor && isCursorLine(line);
        for (int dot = 0; dot < CELL_DOTS; ++dot) {
            const int glyphDot = dot < GLYPH_WIDTH ? dot : GLYPH_WIDTH - 1;
            // The cursor comes first and so fills all nine dots, whatever the glyph.
            const bool on = cursorLine || ((dot < GLYPH_WIDTH || lineGlyph) &&
                                           font.dot(look.ch, line, glyphDot));
            const std::uint8_t colour = on ? look.fg : look.bg;
            for (int half = 0; half < dotWidth; ++half) {
                image.at(rect.x + dot * dotWidth + half, rect.y + line) = colour;
            }
        }
    }
}

void drawTextImage(TextImage& image, const VgaFont& font, const View& view, BlinkPhases phases) {
    CellLooks shown;
    drawTextImage(image, font, view, phases, shown);
}

void drawTextImage(TextImage& image, const VgaFont& font, const View& view, BlinkPhases phases,
                   CellLooks& shown) {
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        for (int column = 1; column <= view.screen.width; ++column) {
            CellLook& look = shown[lookIndex(row, column)];
            look = cellLook(view, row, column, phases);
            drawCell(image, font, view.screen.width, row, column, look);
        }
    }
}

std::vector<PixelRect> redrawChanged(TextImage& image, const VgaFont& font, const View& view,
                                     BlinkPhases phases, CellLooks& shown) {
    const int width = view.screen.width;
    std::vector<PixelRect> runs;
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        // 0 means that no run is open, as columns count from 1.
        int runStart = 0;
        // Goes one step past the last column. That step never counts as changed, so it closes a
        // run that reaches the edge.
        for (int column = 1; column <= width + 1; ++column) {
            bool changed = false;
            if (column <= width) {
                const CellLook look = cellLook(view, row, column, phases);
                CellLook& was = shown[lookIndex(row, column)];
                changed = look != was;
                if (changed) {
                    was = look;
                    drawCell(image, font, width, row, column, look);
                }
            }
            if (changed && runStart == 0) {
                runStart = column;
            } else if (!changed && runStart != 0) {
                // `column` is the first unchanged cell after the run: if 3 and 4 changed, the run
                // closes at 5 and is 5 - 3 = 2 cells wide.
                const PixelRect first = cellRect(width, row, runStart);
                runs.push_back({first.x, first.y, (column - runStart) * first.width, first.height});
                runStart = 0;
            }
        }
    }
    return runs;
}

}  // namespace lexumo
