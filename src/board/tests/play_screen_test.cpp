#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/play_screen.h"
#include "console/testing/picture.h"
#include "console/testing/rig.h"
#include "records/block_art.h"

namespace lexumo {
namespace {

// The play screen with `letters` in the grid and the panel's `lines`, each
// a player's initials and total as the panel shows them ("ABC = 120").
testing::Picture playPicture(const std::vector<std::string>& letters, const std::vector<std::string>& lines) {
    testing::Picture picture = testing::readPicture("board/play");
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        picture.put(4 + 4 * (cell / 4), 5 + 6 * (cell % 4), letters[static_cast<std::size_t>(cell)], 0, 2);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) picture.put(6 + 2 * static_cast<int>(i), 28, lines[i] + " ", 10, 2);
    return picture;
}

Board boardOf(const std::vector<std::string>& texts) {
    Board board;
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        board.cellText[cell] = texts[cell];
        board.cellDie[cell] = cell + 1;
    }
    return board;
}

// The console as the get-ready screen leaves it: 40 columns, blue on green.
class PlayScreenTest : public testing::OnHeadlessConsole {
protected:
    PlayScreenTest() {
        buildBlockArt(art);
        console.setTextWidth(NARROW_COLUMNS);
        console.setColors(1, 2);
    }
    void addPlayer(const std::string& initials, float total) {
        ++roster.count;
        roster.slot(roster.count).initials = initials;
        roster.slot(roster.count).total = total;
    }

    BlockArt art;
    PlayerRoster roster;
};

const std::string RULE = " ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒";

TEST_F(PlayScreenTest, OnePlayer) {
    addPlayer("ABC", 120.0f);
    const std::vector<std::string> letters{"P", "L", "A", "J", "D", "O", "X", "W",
                                           "S", "E", "O", "L", "V", "T", "F", "A"};
    drawPlayScreen(console, boardOf(letters), roster, art);

    EXPECT_TRUE(testing::showsPicture(console.screen(), playPicture(letters, {"ABC = 120"})));
    EXPECT_FALSE(hasBlinkingCell(console.screen()));
    EXPECT_EQ(console.border(), 0);
    EXPECT_EQ(console.foreground(), 14);
    EXPECT_EQ(console.background(), 0);
    EXPECT_EQ(console.description().kind, ScreenKind::Round);
}

// "Qu" fills the fourth column of its box; seven lines fill the panel down to
// the board's bottom rule.
TEST_F(PlayScreenTest, SevenPlayersAndAQuBoard) {
    addPlayer("ABC", 0.0f);
    addPlayer("DEF", 120.0f);
    addPlayer("GHI", 99999.0f);
    addPlayer("JKL", -3.0f);
    addPlayer("MNO", 12.5f);
    addPlayer("PQR", 0.5f);
    addPlayer("STU", 7.0f);
    const std::vector<std::string> letters{"Qu", "I", "E", "T", "S", "N", "O", "W",
                                           "L",  "A", "R", "K", "M", "P", "D", "Qu"};
    drawPlayScreen(console, boardOf(letters), roster, art);

    EXPECT_TRUE(testing::showsPicture(
        console.screen(), playPicture(letters, {"ABC = 0", "DEF = 120", "GHI = 99999", "JKL =-3", "MNO = 12.5",
                                                "PQR = .5", "STU = 7"})));
}

// A total whose text and trailing blank need more than the eight columns
// behind the equals sign starts on the next row instead.
TEST_F(PlayScreenTest, ATotalTooWideForThePanelGoesToTheNextRow) {
    addPlayer("ABC", -12345.5f);
    drawPlayScreen(console, boardOf(std::vector<std::string>(CELL_COUNT, "E")), roster, art);
    EXPECT_EQ(row(6), RULE + " ABC =");
    EXPECT_EQ(row(7), "-12345.5     ▒     ▒     ▒");
}

TEST_F(PlayScreenTest, DrawBoardPutsTheGridAtTheRowItIsGiven) {
    console.clearScreen();
    console.setColors(15, 2);
    drawBoard(console, boardOf(std::vector<std::string>(CELL_COUNT, "E")), art, 1);
    EXPECT_EQ(row(1), RULE);
    EXPECT_EQ(row(3), " ▒  E  ▒  E  ▒  E  ▒  E  ▒");
    EXPECT_EQ(row(17), RULE);
    EXPECT_EQ(row(18), "");
    EXPECT_EQ(console.screen().at(1, 2).fg, 15);
}

}  // namespace
}  // namespace lexumo
