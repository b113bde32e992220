/*
 * Runs text, colour, cursor and width calls on a headless console, then compares the cells, cursor
 * and colours they leave with exact expected values. Rows and columns count from 1, and rows 1 to
 * 24 scroll while row 25 stays in place. A full row leaves the cursor one column past the edge,
 * and several tests check what the next call does from there. Calls with bad arguments end the
 * program, so those tests run the call where the ending can be caught.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/console.h"
#include "console/cp437.h"
#include "console/program_end.h"
#include "console/testing/end_status.h"
#include "console/testing/rig.h"
#include "console/testing/screen_text.h"

namespace lexumo {
namespace {

class ScreenOutput : public testing::OnHeadlessConsole {
protected:
    // Gives the whole cell with its colours and blink flag, which the text from row() leaves out.
    const Cell& cell(int r, int c) const { return console.screen().at(r, c); }
    // Writes "1".."24" at the start of rows 1-24.
    void labelRows() {
        // The loop stops above row 25, so a status text there survives. It leaves the cursor on
        // row 24, just after the label, where the next line end scrolls.
        for (int r = 1; r <= SCROLL_ROWS; ++r) {
            console.moveCursor(r, 1);
            console.putText(std::to_string(r));
        }
    }
};

TEST_F(ScreenOutput, StartsAsTheSystemTextMode) {
    EXPECT_EQ(console.width(), 80);
    EXPECT_EQ(console.foreground(), 7);
    EXPECT_EQ(console.background(), 0);
    EXPECT_EQ(console.border(), 0);
    expectCursor(1, 1);
    EXPECT_EQ(console.screen(), Screen{});
    // rowText keeps trailing blanks, while row() drops them, so an empty row is 80 spaces here and
    // "" in the tests using row().
    EXPECT_EQ(testing::rowText(console.screen(), 25), std::string(80, ' '));
}

TEST_F(ScreenOutput, ClearScreenBlanksAllRowsInTheCurrentColours) {
    console.moveCursor(25, 3);
    console.putText("row 25");
    // Foreground 17 is colour 1 with blink (17 - 16), and background 10 shows as 2 (10 - 8). The
    // blank cells below must carry all three values.
    console.setColors(17, 10);
    console.clearScreen();
    expectCursor(1, 1);
    const Cell blank{' ', 1, 2, true};
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        for (int c = 1; c <= 80; ++c) {
            ASSERT_EQ(cell(r, c), blank) << r << "," << c;
        }
    }
}

TEST_F(ScreenOutput, SameWidthKeepsScreenAndColours) {
    console.setTextWidth(40);
    console.setColors(14, 1, 3);
    console.moveCursor(5, 5);
    console.putText("KEEP");
    // The width is already 40, so this call must change nothing. The first call above was a real
    // change from 80.
    console.setTextWidth(40);
    EXPECT_EQ(row(5), "    KEEP");
    expectCursor(5, 9);
    EXPECT_EQ(console.foreground(), 14);
    EXPECT_EQ(console.background(), 1);
    EXPECT_EQ(console.border(), 3);
}

TEST_F(ScreenOutput, ChangingWidthBlanksOnBlackAndResetsColours) {
    console.setTextWidth(40);
    console.setColors(14, 1, 3);
    // Fills the screen with background 1, so the later comparison with a default screen fails if
    // the width change leaves old cells behind.
    console.clearScreen();
    console.moveCursor(5, 5);
    console.putText("GONE");
    console.setTextWidth(80);
    EXPECT_EQ(console.width(), 80);
    EXPECT_EQ(console.foreground(), 7);
    EXPECT_EQ(console.background(), 0);
    EXPECT_EQ(console.border(), 0);
    expectCursor(1, 1);
    EXPECT_EQ(console.screen().cells, Screen{}.cells);
    console.putText("A");
    EXPECT_EQ(cell(1, 1), (Cell{'A', 7, 0, false}));
}

TEST_F(ScreenOutput, ColoursOfWrittenCells) {
    struct Case {
        int foreground;
        std::optional<int> background;
        Cell written;
    };
    // Foregrounds 16 to 31 store the colour less 16 and set blink; backgrounds 8 to 15 store the
    // colour less 8. So 31 on 15 gives 15 on 7, blinking.
    const Case cases[] = {
        {14, 9, {'X', 14, 1, false}},  // background 9 shows blue
        {14, 8, {'X', 14, 0, false}},  // background 8 shows black
        {20, {}, {'X', 4, 3, true}},   // blinking red on the current background
        {31, 15, {'X', 15, 7, true}},
        {16, 0, {'X', 0, 0, true}},
    };
    for (const Case& c : cases) {
        // Sets background 3 before each case, so the case without a background has a known one to
        // keep and nothing carries over from the case before.
        console.setColors(0, 3);
        console.setColors(c.foreground, c.background);
        console.moveCursor(1, 1);
        console.putText("X");
        EXPECT_EQ(cell(1, 1), c.written) << c.foreground;
    }
    console.setColors(14, 9, 5);
    console.setColors(20);
    // The console reports the background as it was set, 9, although cells store 1. Leaving out the
    // background and border keeps both.
    EXPECT_EQ(console.background(), 9);
    EXPECT_EQ(console.border(), 5);
}

TEST_F(ScreenOutput, BlinkingCellsAreFoundInTheVisibleWidth) {
    EXPECT_FALSE(hasBlinkingCell(console.screen()));
    console.setColors(30, 9);
    console.moveCursor(25, 80);
    console.putText("*");
    EXPECT_TRUE(hasBlinkingCell(console.screen()));
    console.setTextWidth(40);
    console.moveCursor(25, 40);
    console.putText("*");
    EXPECT_FALSE(hasBlinkingCell(console.screen()));  // colours were reset
}

TEST_F(ScreenOutput, FullRowLeavesCursorPastTheEdge) {
    console.setTextWidth(40);
    console.moveCursor(5, 1);
    console.putText(std::string(40, '#'));
    // The wrap is put off: 40 characters leave the cursor at column 41 of the same row, and only
    // the next character moves to row 6.
    expectCursor(5, 41);
    EXPECT_EQ(row(5), std::string(40, '#'));
    EXPECT_EQ(row(6), "");
    console.putText("!");
    EXPECT_EQ(row(6), "!");
    expectCursor(6, 2);
}

TEST_F(ScreenOutput, TextThatDoesNotFitStartsOnTheNextRow) {
    console.setTextWidth(40);
    console.moveCursor(3, 35);
    // From column 35 of 40 there is room for 40 - 35 + 1 = 6 characters. A seventh makes the whole
    // text move down, leaving row 4 empty.
    console.putText("ABCDEF");  // exactly the room left
    expectCursor(3, 41);
    console.moveCursor(4, 35);
    console.putText("ABCDEFG");  // one more than the room left
    EXPECT_EQ(row(4), "");
    EXPECT_EQ(row(5), "ABCDEFG");
    expectCursor(5, 8);
}

TEST_F(ScreenOutput, TextLongerThanTheRowWrapsFromColumnOne) {
    console.setTextWidth(40);
    console.moveCursor(2, 1);
    console.putText(std::string(40, 'a') + "bcd");
    EXPECT_EQ(row(2), std::string(40, 'a'));
    EXPECT_EQ(row(3), "bcd");
    expectCursor(3, 4);
}

TEST_F(ScreenOutput, PutLineOfAFullRowEndsOneLineOnly) {
    console.setTextWidth(40);
    console.moveCursor(5, 1);
    // The line end uses up the pending wrap, so the cursor goes to row 6 and not to row 7.
    console.putLine(std::string(40, '='));
    expectCursor(6, 1);
    console.putLine("next");
    EXPECT_EQ(row(6), "next");
    expectCursor(7, 1);
}

TEST_F(ScreenOutput, LineEndOnRow24ScrollsTheWindow) {
    console.setTextWidth(40);
    console.moveCursor(25, 1);
    console.putText("status");
    labelRows();
    // Changing colours after the labels are written tells the row that scrolls in (1 on 2) from
    // the rows that moved up (7 on 0).
    console.setColors(1, 2);
    console.putLine();
    expectCursor(24, 1);
    EXPECT_EQ(row(1), "2");
    EXPECT_EQ(row(23), "24");
    EXPECT_EQ(row(24), "");
    EXPECT_EQ(cell(24, 40), (Cell{' ', 1, 2, false}));
    EXPECT_EQ(cell(23, 40), (Cell{' ', 7, 0, false}));
    EXPECT_EQ(row(25), "status");
}

TEST_F(ScreenOutput, LineEndOnRow25ScrollsRowsAboveIt) {
    console.setTextWidth(40);
    labelRows();
    console.moveCursor(25, 1);
    // A line end on row 25 scrolls only rows 1 to 24 and puts the cursor on row 24, so the text
    // just written stays.
    console.putLine("status");
    expectCursor(24, 1);
    EXPECT_EQ(row(1), "2");
    EXPECT_EQ(row(23), "24");
    EXPECT_EQ(row(24), "");
    EXPECT_EQ(row(25), "status");
}

TEST_F(ScreenOutput, FullLastRowScrollsOnlyWithTheNextCharacter) {
    console.setTextWidth(40);
    labelRows();
    console.moveCursor(25, 1);
    console.putText(std::string(40, '-'));
    expectCursor(25, 41);
    EXPECT_EQ(row(1), "1");
    console.putText("X");
    EXPECT_EQ(row(1), "2");
    EXPECT_EQ(row(24), "X");
    EXPECT_EQ(row(25), std::string(40, '-'));
    expectCursor(24, 2);
}

TEST_F(ScreenOutput, PutNumberWritesTheNumberAndOneBlank) {
    console.setTextWidth(40);
    console.moveCursor(1, 1);
    console.putNumber(7, false);
    console.putNumber(-3, false);
    console.putNumber(12.5f, true);
    // A number that is not negative gets a blank in place of the sign, and each ends with one
    // blank: " 7 ", "-3 " and " 12.5 " make 12 characters. The true flag ends the line.
    EXPECT_EQ(testing::rowText(console.screen(), 1).substr(0, 12), " 7 -3  12.5 ");
    expectCursor(2, 1);
}

TEST_F(ScreenOutput, PutNumberCountsItsBlankInTheRoomLeft) {
    console.setTextWidth(40);
    console.moveCursor(1, 38);
    console.putNumber(1, false);  // " 1 " fills the three columns left
    expectCursor(1, 41);
    console.moveCursor(2, 38);
    console.putNumber(12, false);  // " 12 " does not fit
    EXPECT_EQ(row(2), "");
    EXPECT_EQ(row(3), " 12");
    expectCursor(3, 5);
}

TEST_F(ScreenOutput, PutSpacesWritesCountModuloWidth) {
    console.setTextWidth(40);
    struct Case {
        int count;
        int column;  // where the cursor ends, from column 1
    };
    // The count is taken modulo 40, so 45 writes 5 blanks and ends at column 6, while 40 writes
    // none. A negative count writes none either.
    for (Case c : {Case{3, 4}, Case{40, 1}, Case{45, 6}, Case{0, 1}, Case{-5, 1}}) {
        console.moveCursor(1, 1);
        console.putSpaces(c.count);
        EXPECT_EQ(console.cursorColumn(), c.column) << c.count;
    }
}

TEST_F(ScreenOutput, PutSpacesWrapsWithoutTheRoomCheck) {
    console.setTextWidth(40);
    console.moveCursor(1, 1);
    console.putText(std::string(40, 'x'));
    console.setColors(7, 4);
    console.moveCursor(1, 38);
    // Three blanks fill columns 38 to 40 and two go on to row 2, where text of that length would
    // have moved down whole.
    console.putSpaces(5);
    EXPECT_EQ(row(1), std::string(37, 'x'));
    EXPECT_EQ(cell(1, 40), (Cell{' ', 7, 4, false}));
    EXPECT_EQ(cell(2, 2), (Cell{' ', 7, 4, false}));
    expectCursor(2, 3);
}

TEST_F(ScreenOutput, BellShowsWhatWasDrawnBeforeIt) {
    console.moveCursor(1, 1);
    console.putText("A\aB");
    EXPECT_EQ(platform.bells(), 1);
    // The screen is shown at the moment of the bell, so B is still missing here. The second bell
    // brings the shown picture up to date.
    EXPECT_EQ(testing::rowText(platform.shown(), 1).substr(0, 2), "A ");
    EXPECT_EQ(row(1), "AB");  // the bell takes no cell
    expectCursor(1, 3);
    console.ringBell();
    EXPECT_EQ(platform.bells(), 2);
    EXPECT_EQ(platform.shown(), console.screen());
}

TEST_F(ScreenOutput, Character255TakesNoCell) {
    console.moveCursor(1, 1);
    // The literal is split because B is a hex digit and would otherwise be read as part of the
    // escape.
    console.putText("A\xFF" "B");
    EXPECT_EQ(row(1), "AB");
    expectCursor(1, 3);
}

TEST_F(ScreenOutput, GlyphsShowAsUnicode) {
    console.moveCursor(1, 1);
    console.putText("\xC9\xCD\xBB\xB1\xDB");
    console.moveCursor(2, 1);
    console.putText("\xC8\xCD\xBC\xBA\xFE");
    EXPECT_EQ(row(1), "╔═╗▒█");
    EXPECT_EQ(row(2), "╚═╝║■");
}

// Every out-of-range argument ends the program through the fatal error
// report, and no part of the call takes effect.
TEST_F(ScreenOutput, OutOfRangeArgumentsAreIllegalFunctionCalls) {
    const std::function<void(Console&)> calls[] = {
        [](Console& c) { c.setTextWidth(60); },
        [](Console& c) { c.setTextWidth(0); },
        [](Console& c) { c.moveCursor(0, 1); },
        [](Console& c) { c.moveCursor(26, 1); },
        [](Console& c) { c.moveCursor(1, 0); },
        [](Console& c) { c.moveCursor(1, 81); },
        [](Console& c) { c.setColors(32); },
        [](Console& c) { c.setColors(-1); },
        [](Console& c) { c.setColors(0, 16); },
        [](Console& c) { c.setColors(0, -1); },
        [](Console& c) { c.setColors(0, {}, 16); },
    };
    int index = 0;
    for (const auto& call : calls) {
        // A call that ends the program leaves its console unusable for the next case, so each gets
        // its own.
        testing::Rig fresh;
        fresh.platform.typeAt(std::chrono::seconds(1), "k");
        EXPECT_EQ(testing::endStatus([&] { call(fresh.console); }), EXIT_FATAL) << "call " << index;
        // The first 52 characters stop just before the address, which is not compared.
        EXPECT_EQ(fresh.row(2).substr(0, 52), "Illegal function call in module LEXUMO91 at address ") << index;
        // In the calls with a bad background or border the foreground 0 is valid, so a 7 here
        // shows that arguments are checked before one is stored.
        EXPECT_EQ(fresh.console.foreground(), 7) << index;
        ++index;
    }
}

TEST_F(ScreenOutput, NarrowScreenEndsAtColumn40) {
    console.moveCursor(25, 80);
    console.setTextWidth(40);
    console.moveCursor(25, 40);
    platform.typeAt(std::chrono::seconds(1), "k");
    // Column 41 is refused as an argument, although writing a full row can leave the cursor there.
    EXPECT_THROW(console.moveCursor(1, 41), ProgramEnd);
}

// Screen::at checks its row and column only in the checked builds; elsewhere
// the call costs no more than the index.
#ifdef LEXUMO_CHECKED
TEST(ScreenCells, ACellOutsideTheScreenStopsACheckedBuild) {
    Screen screen;
    screen.width = NARROW_COLUMNS;
    // Cells are stored 80 to a row even on a 40-column screen, so row 25, column 40 is index 24 *
    // 80 + 39 = 1959.
    EXPECT_EQ(&screen.at(25, 40), &screen.cells[24 * WIDE_COLUMNS + 39]);
    EXPECT_DEATH(screen.at(26, 1), "Screen::at\\(26, 1\\) is outside the 25 x 40 screen");
    EXPECT_DEATH(screen.at(0, 1), "outside");
    EXPECT_DEATH(screen.at(1, 0), "outside");
    // The column limit follows the screen's width: the storage has a column 41, but a narrow
    // screen does not.
    EXPECT_DEATH(screen.at(1, 41), "outside");
}
#endif

}  // namespace
}  // namespace lexumo
