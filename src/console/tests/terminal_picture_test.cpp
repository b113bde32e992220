#include <gtest/gtest.h>

#include <sstream>

#include <string>

#include "console/terminal_picture.h"
#include "console/testing/screen_text.h"

namespace lexumo {
namespace {

// A screen with a few marked cells, composed onto terminals of any size.
class Picture : public ::testing::Test {
protected:
    Picture() {
        screen.width = NARROW_COLUMNS;
        screen.border = 4;
        screen.at(1, 1) = Cell{'A', 14, 1, false};
        screen.at(1, 2) = Cell{205, 15, 0, false};
        screen.at(1, 3) = Cell{177, 7, 0, false};
        screen.at(1, 4) = Cell{'*', 12, 0, true};
        screen.at(25, 40) = Cell{'Z', 2, 3, false};
    }

    TermPicture compose(int rows, int columns, bool blinkOn = true, bool cursor = false) const {
        return composePicture(View{screen, 3, 41, cursor}, rows, columns, blinkOn);
    }

    Screen screen;
};

TEST_F(Picture, DoublesFortyColumnsOnEightyByTwentyFive) {
    const TermPicture picture = compose(25, 80);
    EXPECT_TRUE(testing::rowText(picture, 0).starts_with("A ══▒▒* ")) << testing::rowText(picture, 0);
    EXPECT_EQ(picture.at(0, 1), (TermCell{' ', 14, 1}));  // the right half in the cell's colours
    EXPECT_EQ(picture.at(24, 78), (TermCell{'Z', 2, 3}));
    EXPECT_EQ(picture.at(24, 79), (TermCell{' ', 2, 3}));
}

TEST_F(Picture, MapsFortyColumnsOneToOneWhenNarrower) {
    const TermPicture picture = compose(25, 79);
    EXPECT_EQ(picture.at(0, 19), (TermCell{'A', 14, 1}));
    EXPECT_EQ(picture.at(0, 20), (TermCell{205, 15, 0}));
    EXPECT_EQ(picture.at(0, 18), (TermCell{' ', 4, 4}));  // margin
}

TEST_F(Picture, CentresInTheBorderColour) {
    const TermPicture picture = compose(40, 120);
    const TermCell margin{' ', 4, 4};
    EXPECT_EQ(picture.at(0, 0), margin);
    EXPECT_EQ(picture.at(6, 60), margin);
    EXPECT_EQ(picture.at(7, 19), margin);
    EXPECT_EQ(picture.at(7, 20), (TermCell{'A', 14, 1}));
    EXPECT_EQ(picture.at(31, 98), (TermCell{'Z', 2, 3}));
    EXPECT_EQ(picture.at(31, 100), margin);
    EXPECT_EQ(picture.at(32, 60), margin);
}

TEST_F(Picture, MapsEightyColumnsOneToOne) {
    screen.width = WIDE_COLUMNS;
    screen.at(1, 80) = Cell{'E', 7, 0, false};
    const TermPicture picture = compose(25, 80);
    EXPECT_EQ(picture.at(0, 0), (TermCell{'A', 14, 1}));
    EXPECT_EQ(picture.at(0, 1), (TermCell{205, 15, 0}));
    EXPECT_EQ(picture.at(0, 79), (TermCell{'E', 7, 0}));
}

TEST_F(Picture, BlanksBlinkingCellsInTheOffPhase) {
    EXPECT_EQ(compose(25, 80, true).at(0, 6), (TermCell{'*', 12, 0}));
    EXPECT_EQ(compose(25, 80, false).at(0, 6), (TermCell{' ', 12, 0}));
    EXPECT_EQ(compose(25, 80, false).at(0, 0), (TermCell{'A', 14, 1}));
}

bool showsNotice(const TermPicture& picture) {
    return testing::screenText(picture).find("needs a larger window") != std::string::npos;
}

// The notice's words in the order they are read, row by row.
std::string noticeWords(const TermPicture& picture) {
    std::string words;
    for (int row = 0; row < picture.rows; ++row) {
        std::istringstream line(testing::rowText(picture, row));
        for (std::string word; line >> word;) words += (words.empty() ? "" : " ") + word;
    }
    return words;
}

// Down to ten columns the notice wraps at its blanks and is read whole; a
// word longer than a line is cut.
TEST_F(Picture, TheNoticeWrapsToNarrowTerminals) {
    const std::string whole = "LEXUMO 91 needs a larger window: at least 40 x 25 characters. "
                              "Enlarge it to see this screen; what you type meanwhile is kept.";
    for (int columns : {39, 32, 31, 30, 20, 11}) {
        const TermPicture picture = compose(25, columns, true, true);
        EXPECT_EQ(noticeWords(picture), whole) << columns << ":\n" << testing::screenText(picture);
    }
    const TermPicture ten = compose(25, 10, true, true);
    EXPECT_EQ(noticeWords(ten), "LEXUMO 91 needs a larger window: at least 40 x 25 characters . "
                                "Enlarge it to see this screen; what you type meanwhile is kept.")
        << testing::screenText(ten);
    EXPECT_EQ(testing::rowText(compose(25, 30, true, true), 9), "   LEXUMO 91 needs a larger   ");
}

TEST_F(Picture, AsksForALargerWindowWhenTheScreenDoesNotFit) {
    // Rows 1 and 25 both hold glyphs, so 24 rows are not enough either.
    for (const auto& [rows, columns] : {std::pair{20, 60}, std::pair{24, 80}, std::pair{25, 39}}) {
        const TermPicture picture = compose(rows, columns, true, true);
        const std::string all = testing::screenText(picture);
        EXPECT_NE(all.find("needs a larger window"), std::string::npos) << rows << "x" << columns;
        EXPECT_NE(all.find("at least 40 x 25"), std::string::npos) << rows << "x" << columns;
        EXPECT_NE(all.find("Enlarge it to see this screen;"), std::string::npos) << all;
        EXPECT_NE(all.find("what you type meanwhile is kept."), std::string::npos) << all;
        EXPECT_FALSE(picture.cursor);
    }
    screen.width = WIDE_COLUMNS;
    const TermPicture narrow = compose(25, 79);
    EXPECT_EQ(testing::rowText(narrow, 11).find("at least 80 x 25 characters."), 25u) << testing::screenText(narrow);
    EXPECT_EQ(testing::rowText(narrow, 13).find("Enlarge it to see this screen;"), 24u) << testing::screenText(narrow);
    // With an outer row free, 24 rows would do.
    screen.at(25, 40) = Cell{};
    EXPECT_NE(testing::screenText(compose(24, 60)).find("at least 80 x 24 characters."), std::string::npos);
}

// On 24 rows an outer row that shows nothing is left out: row 25 if it
// can be, else row 1. Blanks of one background show nothing, whatever that
// colour; blanks on several backgrounds, a glyph or the cursor do.
TEST_F(Picture, LeavesOutAnOuterRowThatShowsNothingOnTwentyFourRows) {
    const auto blankRow = [&](int row, std::uint8_t bg) {
        for (int column = 1; column <= screen.width; ++column) screen.at(row, column) = Cell{' ', 7, bg, false};
    };
    // Row 25 blank in green, 0 and 255 among the blanks: rows 1-24 shown,
    // a 40-column screen still doubled.
    blankRow(25, 2);
    screen.at(25, 7).ch = 0;
    screen.at(25, 8).ch = 255;
    TermPicture picture = compose(24, 80);
    EXPECT_EQ(picture.at(0, 0), (TermCell{'A', 14, 1}));
    EXPECT_EQ(picture.at(0, 2), (TermCell{205, 15, 0}));
    EXPECT_EQ(picture.at(0, 3), (TermCell{205, 15, 0}));  // the right half of a doubled cell
    EXPECT_FALSE(showsNotice(picture));

    // The cursor on row 25 keeps the row: the notice.
    EXPECT_TRUE(showsNotice(composePicture(View{screen, 25, 3, true}, 24, 80, true)));

    // Row 1 blank too: row 25 still goes.
    blankRow(1, 0);
    screen.at(2, 1) = Cell{'B', 7, 0, false};
    EXPECT_EQ(compose(24, 80).at(1, 0), (TermCell{'B', 7, 0}));

    // A glyph on row 25: row 1 goes, and the cursor moves up with the rest.
    screen.at(25, 40) = Cell{'Z', 2, 3, false};
    picture = composePicture(View{screen, 3, 5, true}, 24, 80, true);
    EXPECT_EQ(picture.at(0, 0), (TermCell{'B', 7, 0}));
    EXPECT_EQ(picture.at(23, 78), (TermCell{'Z', 2, 3}));
    EXPECT_EQ(picture.cursor, (TermPosition{1, 8}));

    // Narrower than 80 columns: one to one, centred in the margin.
    picture = compose(24, 60);
    EXPECT_EQ(picture.at(0, 10), (TermCell{'B', 7, 0}));
    EXPECT_EQ(picture.at(23, 49), (TermCell{'Z', 2, 3}));
    EXPECT_EQ(picture.at(23, 9), (TermCell{' ', 4, 4}));

    // Blanks on two backgrounds draw a bar of colour: row 1 stays, no room.
    screen.at(1, 20).bg = 5;
    EXPECT_TRUE(showsNotice(compose(24, 80)));

    // An 80-column screen likewise.
    screen.width = WIDE_COLUMNS;
    blankRow(25, 1);
    screen.at(24, 80) = Cell{'E', 7, 0, false};
    picture = compose(24, 80);
    EXPECT_EQ(picture.at(23, 79), (TermCell{'E', 7, 0}));
    EXPECT_EQ(compose(23, 80).at(0, 0).ch, ' ');  // 23 rows: the notice
    EXPECT_TRUE(showsNotice(compose(23, 80)));
}

TEST_F(Picture, PutsTheCursorAtTheConsoleCursorShownOnlyWhenVisible) {
    EXPECT_EQ(compose(25, 80).cursor, (TermPosition{2, 78}));
    EXPECT_FALSE(compose(25, 80).cursorShown);
    EXPECT_TRUE(compose(25, 80, true, true).cursorShown);
    // Column 41 stands past the edge: the cursor shows in the last column.
    EXPECT_EQ(compose(25, 80, true, true).cursor, (TermPosition{2, 78}));
    EXPECT_EQ(compose(40, 120, true, true).cursor, (TermPosition{9, 98}));
    EXPECT_EQ(compose(25, 79, true, true).cursor, (TermPosition{2, 19 + 39}));
}

TEST(RightHalf, ContinuesShadesBlocksAndRightArms) {
    struct Case {
        unsigned char ch;
        unsigned char right;
    };
    const Case cases[] = {
        {176, 176}, {177, 177}, {178, 178}, {219, 219}, {220, 220}, {223, 223},  // shades, blocks
        {221, ' '}, {222, ' '},                                                  // half blocks
        {201, 205}, {200, 205}, {205, 205}, {203, 205}, {204, 205}, {206, 205},  // double right arm
        {212, 205}, {213, 205}, {198, 205}, {216, 205}, {207, 205}, {209, 205},
        {218, 196}, {192, 196}, {196, 196}, {195, 196}, {197, 196}, {194, 196},  // single right arm
        {193, 196}, {199, 196}, {211, 196}, {214, 196}, {215, 196}, {208, 196}, {210, 196},
        {187, ' '}, {188, ' '}, {186, ' '}, {179, ' '}, {180, ' '}, {185, ' '},  // none to the right
        {191, ' '}, {217, ' '}, {181, ' '}, {182, ' '}, {183, ' '}, {184, ' '},
        {189, ' '}, {190, ' '}, {'A', ' '}, {' ', ' '}, {254, ' '},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rightHalf(c.ch), c.right) << int(c.ch);
    }
}

}  // namespace
}  // namespace lexumo
