/*
 * Turns a tmux pane capture back into a grid of cells, and terminal colours back into palette
 * numbers, so that tests can ask what a terminal shows. decodeCapture walks the bytes once with a
 * current style, which applySgr changes and each glyph copies into its cell. Cells keep their
 * colours as raw SGR text; paletteColour translates it when foreground or background is asked for.
 */
#include "console/testing/capture.h"

#include <cstdlib>
#include <sstream>
#include <string_view>

#include "console/terminal_picture.h"

namespace lexumo::testing {
namespace {

// An empty field counts as 0, and so does an empty string as a whole, so the result has at least
// one code and paletteColour may read codes[0]. "1;;34" gives 1, 0, 34.
std::vector<int> numbers(std::string_view parameters) {
    std::vector<int> codes;
    std::istringstream in{std::string(parameters)};
    for (std::string code; std::getline(in, code, ';');) {
        codes.push_back(code.empty() ? 0 : std::atoi(code.c_str()));
    }
    if (codes.empty()) codes.push_back(0);
    return codes;
}

// A colour's parameters from codes[k] on: one code, or 38/48 with 5;n or
// 2;r;g;b. Leaves k on its last code.
std::string colourAt(const std::vector<int>& codes, std::size_t& k) {
    std::string value = std::to_string(codes[k]);
    if (codes[k] != 38 && codes[k] != 48) return value;
    const std::size_t extra = k + 1 < codes.size() ? (codes[k + 1] == 5 ? 2 : codes[k + 1] == 2 ? 4 : 0) : 0;
    for (std::size_t e = 1; e <= extra && k + e < codes.size(); ++e) value += ";" + std::to_string(codes[k + e]);
    // For 38;5;19 from k = 0 this leaves k = 2, so the loop in applySgr goes on after the 19 and
    // does not take the 5 for blinking.
    k += extra;
    return value;
}

void applySgr(std::string_view parameters, SeenCell& style) {
    const std::vector<int> codes = numbers(parameters);
    for (std::size_t k = 0; k < codes.size(); ++k) {
        const int n = codes[k];
        if (n == 0) {
            style = SeenCell{};
        } else if (n == 1) {
            style.bold = true;
        } else if (n == 22) {
            style.bold = false;
        } else if (n == 5) {
            style.blink = true;
        } else if (n == 25) {
            style.blink = false;
        } else if ((n >= 30 && n <= 38) || (n >= 90 && n <= 97)) {
            style.fg = colourAt(codes, k);
        } else if (n == 39) {
            style.fg.clear();
        } else if ((n >= 40 && n <= 48) || (n >= 100 && n <= 107)) {
            style.bg = colourAt(codes, k);
        } else if (n == 49) {
            style.bg.clear();
        }
    }
}

// Reads the length off a UTF-8 lead byte, so the caller must stand at the start of a glyph.
std::size_t glyphLength(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4; }

// Searches ANSI_COLOURS in reverse: the index whose entry is `code` is the palette number.
int paletteOfAnsi(int code) {
    for (int colour = 0; colour < 8; ++colour) {
        if (ANSI_COLOURS[static_cast<std::size_t>(colour)] == code) return colour;
    }
    return UNKNOWN_COLOUR;
}

}  // namespace

int SeenCell::foreground() const { return paletteColour(fg); }
int SeenCell::background() const { return paletteColour(bg); }

std::string SeenScreen::text(int row, int column, int count) const {
    std::string line;
    // A negative count runs to the right edge. Otherwise it counts cells, not bytes, as one glyph
    // may take several bytes.
    const int end = count < 0 ? columns : column + count;
    for (int c = column; c < end; ++c) line += at(row, c).glyph;
    return line;
}

int paletteColour(const std::string& sgr) {
    if (sgr.empty()) return DEFAULT_COLOUR;
    const std::vector<int> codes = numbers(sgr);
    const int n = codes[0];
    // An indexed colour is known only if it is one of the 16 the palette maps to. An RGB colour
    // such as 38;2;0;0;170 falls through to UNKNOWN_COLOUR.
    if ((n == 38 || n == 48) && codes.size() == 3 && codes[1] == 5) {
        for (int colour = 0; colour < 16; ++colour) {
            if (VGA_IN_256_COLOURS[static_cast<std::size_t>(colour)] == codes[2]) return colour;
        }
        return UNKNOWN_COLOUR;
    }
    if (n >= 30 && n <= 37) return paletteOfAnsi(n - 30);
    if (n >= 40 && n <= 47) return paletteOfAnsi(n - 40);
    if (n >= 90 && n <= 97) return paletteOfAnsi(n - 90) + 8;
    return UNKNOWN_COLOUR;
}

std::string colourName(int colour) {
    static const std::string_view NAMES[16] = {
        "black", "blue",      "green",         "cyan",   "red",         "magenta",      "brown",   "white",
        "grey",  "light blue", "light green", "light cyan", "light red", "light magenta", "yellow", "bright white"};
    if (colour == DEFAULT_COLOUR) return "default";
    if (colour < 0 || colour > 15) return "unknown";
    return std::string(NAMES[colour]);
}

SeenScreen decodeCapture(const std::string& capture, int rows, int columns) {
    SeenScreen screen{rows, columns, std::vector<SeenCell>(static_cast<std::size_t>(rows * columns))};
    SeenCell style;
    int row = 0;
    int column = 0;
    for (std::size_t i = 0; i < capture.size() && row < rows;) {
        const auto c = static_cast<unsigned char>(capture[i]);
        if (c == '\n') {
            ++row;
            column = 0;
            ++i;
        } else if (c == 0x1b && i + 1 < capture.size() && capture[i + 1] == '[') {
            const std::size_t end = capture.find_first_of("ABCDEFGHJKSTfmhl", i + 2);
            if (end == std::string::npos) break;
            // With "\x1b[1;34m" at i = 0, end is 6 and the four characters "1;34" are applied.
            // Sequences with another final letter are skipped without effect.
            if (capture[end] == 'm') applySgr(std::string_view(capture).substr(i + 2, end - i - 2), style);
            i = end + 1;
        } else {
            const std::size_t length = glyphLength(c);
            // Glyphs past the right edge are dropped while the column counts on, so they cannot
            // spill into the next row's cells.
            if (column < columns) {
                SeenCell cell = style;
                cell.glyph = capture.substr(i, length);
                screen.cells[static_cast<std::size_t>(row * columns + column)] = cell;
            }
            ++column;
            i += length;
        }
    }
    return screen;
}

}  // namespace lexumo::testing
