#pragma once

#include <string>
#include <vector>

namespace lexumo::testing {

constexpr int DEFAULT_COLOUR = -1;  // the terminal's own default
constexpr int UNKNOWN_COLOUR = -2;  // a terminal colour outside the palette

// One terminal cell as `capture-pane -e` reports it: its glyph (UTF-8),
// its colours as SGR parameters ("38;5;19", "34", "" for the default), and
// the bold and blink attributes as the terminal was told them.
struct SeenCell {
    std::string glyph = " ";
    std::string fg;
    std::string bg;
    bool bold = false;
    bool blink = false;

    // The colours as palette numbers 0-15, or DEFAULT_COLOUR, UNKNOWN_COLOUR.
    int foreground() const;
    int background() const;
};

// The whole pane, counted from 0 as the terminal counts.
struct SeenScreen {
    int rows = 0;
    int columns = 0;
    std::vector<SeenCell> cells;  // row by row

    const SeenCell& at(int row, int column) const {
        return cells[static_cast<std::size_t>(row * columns + column)];
    }
    // `count` glyphs of `row` from `column`; the whole row without them.
    std::string text(int row, int column = 0, int count = -1) const;
};

// Decodes `capture-pane -p -e -N` of a pane of `rows` x `columns`: UTF-8
// text with SGR changes, the style carried from row to row as tmux writes it.
SeenScreen decodeCapture(const std::string& capture, int rows, int columns);

// The palette colour a terminal colour (SGR parameters) stands for.
int paletteColour(const std::string& sgr);

// "blue", "light red", "default", ...
std::string colourName(int colour);

}  // namespace lexumo::testing
