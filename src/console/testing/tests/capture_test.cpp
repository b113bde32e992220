// The decoder of `capture-pane -e` output that every terminal test reads the
// screen through: a fault here would let a wrong screen pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/testing/capture.h"

namespace lexumo::testing {
namespace {

// `column` picks the one cell of the decoded row that is compared, counted from 0. `glyph` is a
// string because one character may take several bytes, as the three of the shade glyph.
struct SgrCase {
    const char* name;
    std::string capture;  // one row
    int column;
    std::string glyph;
    int foreground;
    int background;
    bool bold;
    bool blink;
};

// The expected colours are palette numbers, not SGR digits: 34 is wanted as 1, 43 as 6 and 93 as
// 14. The 256-colour indexes 227, 19, 231 and 124 are wanted as 14, 1, 15 and 4, while index 200
// and true colour have no place in the palette and give UNKNOWN_COLOUR. In the first UTF-8 row six
// bytes make three cells, so "x" stands in column 2.
const std::vector<SgrCase> SGR_CASES = {
    {"plain text in the defaults", "ab", 1, "b", DEFAULT_COLOUR, DEFAULT_COLOUR, false, false},
    {"palette colours in 256", "\x1b[38;5;227m\x1b[48;5;19mY", 0, "Y", 14, 1, false, false},
    {"both in one sequence", "\x1b[38;5;231;48;5;124mW", 0, "W", 15, 4, false, false},
    {"a 256 colour off the palette", "\x1b[38;5;200mx", 0, "x", UNKNOWN_COLOUR, DEFAULT_COLOUR, false, false},
    {"ansi base colours", "\x1b[34;43mb", 0, "b", 1, 6, false, false},
    {"ansi bright foreground", "\x1b[93mb", 0, "b", 14, DEFAULT_COLOUR, false, false},
    {"bold and blink", "\x1b[1;5mB", 0, "B", DEFAULT_COLOUR, DEFAULT_COLOUR, true, true},
    {"bold and blink ended", "\x1b[1;5m\x1b[22;25mB", 0, "B", DEFAULT_COLOUR, DEFAULT_COLOUR, false, false},
    {"defaults again", "\x1b[34;43mb\x1b[39;49mc", 1, "c", DEFAULT_COLOUR, DEFAULT_COLOUR, false, false},
    {"reset by an empty sequence", "\x1b[34;5mb\x1b[mc", 1, "c", DEFAULT_COLOUR, DEFAULT_COLOUR, false, false},
    {"true colour is no palette colour", "\x1b[38;2;1;2;3mt", 0, "t", UNKNOWN_COLOUR, DEFAULT_COLOUR, false, false},
    {"other sequences pass", "\x1b[2Ja\x1b[?25lb", 1, "b", DEFAULT_COLOUR, DEFAULT_COLOUR, false, false},
    {"utf-8 glyphs are one cell", "\xe2\x96\x92\xc3\xa9x", 2, "x", DEFAULT_COLOUR, DEFAULT_COLOUR, false, false},
    {"a shade glyph", "a\xe2\x96\x92", 1, "\xe2\x96\x92", DEFAULT_COLOUR, DEFAULT_COLOUR, false, false},
};

TEST(DecodeCapture, ReadsEachCellsGlyphColoursAndAttributes) {
    for (const SgrCase& c : SGR_CASES) {
        SCOPED_TRACE(c.name);
        const SeenScreen screen = decodeCapture(c.capture, 1, 10);
        const SeenCell& cell = screen.at(0, c.column);
        EXPECT_EQ(cell.glyph, c.glyph);
        EXPECT_EQ(cell.foreground(), c.foreground);
        EXPECT_EQ(cell.background(), c.background);
        EXPECT_EQ(cell.bold, c.bold);
        EXPECT_EQ(cell.blink, c.blink);
    }
}

// tmux writes a style once and carries it over the line ends.
TEST(DecodeCapture, CarriesTheStyleToTheNextRowAndFillsShortRowsWithBlanks) {
    // The sequence stands only before "a", so colour 1 on "c" can come from nothing but the
    // carried style.
    const SeenScreen screen = decodeCapture("\x1b[34mab\ncd\n", 3, 4);
    EXPECT_EQ(screen.text(0), "ab  ");
    EXPECT_EQ(screen.at(1, 0).foreground(), 1);
    EXPECT_EQ(screen.text(1, 0, 2), "cd");
    EXPECT_EQ(screen.at(0, 3).glyph, " ");
    // The style is still in force when row 0 ends after "ab", yet the cells that fill the row must
    // keep the default colour.
    EXPECT_EQ(screen.at(0, 3).foreground(), DEFAULT_COLOUR);
    EXPECT_EQ(screen.text(2), "    ");
}

// "def" must not spill into row 1, which starts at the line end with "g"; the third line has no
// row to go to.
TEST(DecodeCapture, DropsWhatLiesOutsideThePane) {
    const SeenScreen screen = decodeCapture("abcdef\nghij\nklm", 2, 3);
    EXPECT_EQ(screen.text(0), "abc");
    EXPECT_EQ(screen.text(1), "ghi");
}

TEST(PaletteColour, NamesAndTerminalNumbersOfThePalette) {
    EXPECT_EQ(colourName(0), "black");
    EXPECT_EQ(colourName(6), "brown");
    EXPECT_EQ(colourName(15), "bright white");
    EXPECT_EQ(colourName(DEFAULT_COLOUR), "default");
    EXPECT_EQ(colourName(UNKNOWN_COLOUR), "unknown");
    // The argument is the parameters of a sequence without its escape and "m"; the 256-colour and
    // the base form of black must agree.
    EXPECT_EQ(paletteColour("48;5;16"), 0);
    EXPECT_EQ(paletteColour("40"), 0);
    EXPECT_EQ(paletteColour("97"), 15);
    EXPECT_EQ(paletteColour(""), DEFAULT_COLOUR);
}

}  // namespace
}  // namespace lexumo::testing
