#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "board/play_screen.h"
#include "console/headless.h"
#include "screens/block_art.h"

namespace lexumo {
namespace {

// Row text padded with blanks to the 40 visible columns.
std::string row(const std::string& text) {
    int shown = 0;
    for (unsigned char ch : text) shown += (ch & 0xC0) != 0x80;
    return text + std::string(static_cast<std::size_t>(NARROW_COLUMNS - shown), ' ');
}

// One letter per cell for its colours.
const std::map<std::tuple<int, int, bool>, char> LEGEND = {
    {{1, 2, false}, 'g'},   // cleared: blue on green
    {{0, 2, false}, 'k'},   // the grid: black on green
    {{10, 2, false}, 'L'},  // the score panel: light green on green
    {{14, 0, false}, 'y'},  // the clock frame: yellow on black
    {{15, 6, false}, 'w'},  // the scale: bright white on brown
    {{13, 5, false}, 'm'},  // the bar: magenta
    {{0, 3, false}, 't'},   // "TIMER": black on cyan
};

std::string colourPicture(const Screen& screen, int r) {
    std::string picture;
    for (int column = 1; column <= screen.width; ++column) {
        const Cell& cell = screen.at(r, column);
        const auto found = LEGEND.find({cell.fg, cell.bg, cell.blink});
        picture += found == LEGEND.end() ? '?' : found->second;
    }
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
class PlayScreenTest : public ::testing::Test {
protected:
    PlayScreenTest() : console(platform) {
        buildBlockArt(art);
        console.setTextWidth(NARROW_COLUMNS);
        console.setColors(1, 2);
    }
    void addPlayer(const std::string& initials, float total) {
        ++roster.count;
        roster.slot(roster.count).initials = initials;
        roster.slot(roster.count).total = total;
    }
    void expectScreen(const std::vector<std::string>& letters,
                      const std::vector<std::string>& colours) {
        const Screen& screen = console.screen();
        for (int r = 1; r <= SCREEN_ROWS; ++r) {
            EXPECT_EQ(rowPicture(screen, r), letters[r - 1]) << "row " << r;
            EXPECT_EQ(colourPicture(screen, r), colours[r - 1]) << "row " << r;
        }
    }

    HeadlessPlatform platform;
    Console console;
    BlockArt art;
    PlayerRoster roster;
};

const std::string RULE = " ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒";
const std::string SPACER = " ▒     ▒     ▒     ▒     ▒";
const std::string RULE_COLOURS = "g" + std::string(25, 'k');
const std::string LETTERS_COLOURS = "gkkkkggkkkkggkkkkggkkkkggk";
const std::string CLOCK_TOP = "    ********************************";
const std::string CLOCK_TOP_COLOURS = "gggg" + std::string(32, 'y') + "gggg";
const std::string GREEN(40, 'g');

TEST_F(PlayScreenTest, OnePlayer) {
    addPlayer("ABC", 120.0f);
    const Board board = boardOf({"P", "L", "A", "J", "D", "O", "X", "W",
                                 "S", "E", "O", "L", "V", "T", "F", "A"});
    drawPlayScreen(console, board, roster, art);

    expectScreen(
        {
            row(""),
            row(RULE + "╔════════════╗"),
            row(SPACER + "║ SCOREBOARD ║"),
            row(" ▒  P  ▒  L  ▒  A  ▒  J  ▒╚════════════╝"),
            row(SPACER),
            row(RULE + " ABC = 120"),
            row(SPACER),
            row(" ▒  D  ▒  O  ▒  X  ▒  W  ▒"),
            row(SPACER),
            row(RULE),
            row(SPACER),
            row(" ▒  S  ▒  E  ▒  O  ▒  L  ▒"),
            row(SPACER),
            row(RULE),
            row(SPACER),
            row(" ▒  V  ▒  T  ▒  F  ▒  A  ▒"),
            row(SPACER),
            row(RULE),
            row(CLOCK_TOP),
            row("    *.........1.........2.........3*"),
            row("    *                              *"),
            row("    *            TIMER             *"),
            row(CLOCK_TOP),
            row(""),
            row(""),
        },
        {
            GREEN,
            RULE_COLOURS + std::string(14, 'L'),
            RULE_COLOURS + std::string(14, 'L'),
            LETTERS_COLOURS + std::string(14, 'L'),
            RULE_COLOURS + std::string(14, 'g'),
            RULE_COLOURS + "g" + std::string(10, 'L') + "ggg",
            RULE_COLOURS + std::string(14, 'g'),
            LETTERS_COLOURS + std::string(14, 'g'),
            RULE_COLOURS + std::string(14, 'g'),
            RULE_COLOURS + std::string(14, 'g'),
            RULE_COLOURS + std::string(14, 'g'),
            LETTERS_COLOURS + std::string(14, 'g'),
            RULE_COLOURS + std::string(14, 'g'),
            RULE_COLOURS + std::string(14, 'g'),
            RULE_COLOURS + std::string(14, 'g'),
            LETTERS_COLOURS + std::string(14, 'g'),
            RULE_COLOURS + std::string(14, 'g'),
            RULE_COLOURS + std::string(14, 'g'),
            CLOCK_TOP_COLOURS,
            "ggggy" + std::string(30, 'w') + "ygggg",
            "ggggy" + std::string(30, 'm') + "ygggg",
            "ggggy" + std::string(12, 'g') + "ttttt" + std::string(13, 'g') + "ygggg",
            CLOCK_TOP_COLOURS,
            GREEN,
            GREEN,
        });
    EXPECT_FALSE(hasBlinkingCell(console.screen()));
    EXPECT_EQ(console.border(), 0);
    EXPECT_EQ(console.foreground(), 14);
    EXPECT_EQ(console.background(), 0);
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
    const Board board = boardOf({"Qu", "I", "E", "T", "S", "N", "O", "W",
                                 "L", "A", "R", "K", "M", "P", "D", "Qu"});
    drawPlayScreen(console, board, roster, art);

    const std::string quColours = "gkkkkkgkkkkggkkkkggkkkkggk";
    const std::string quLastColours = "gkkkkggkkkkggkkkkggkkkkkgk";
    expectScreen(
        {
            row(""),
            row(RULE + "╔════════════╗"),
            row(SPACER + "║ SCOREBOARD ║"),
            row(" ▒  Qu ▒  I  ▒  E  ▒  T  ▒╚════════════╝"),
            row(SPACER),
            row(RULE + " ABC = 0"),
            row(SPACER),
            row(" ▒  S  ▒  N  ▒  O  ▒  W  ▒ DEF = 120"),
            row(SPACER),
            row(RULE + " GHI = 99999"),
            row(SPACER),
            row(" ▒  L  ▒  A  ▒  R  ▒  K  ▒ JKL =-3"),
            row(SPACER),
            row(RULE + " MNO = 12.5"),
            row(SPACER),
            row(" ▒  M  ▒  P  ▒  D  ▒  Qu ▒ PQR = .5"),
            row(SPACER),
            row(RULE + " STU = 7"),
            row(CLOCK_TOP),
            row("    *.........1.........2.........3*"),
            row("    *                              *"),
            row("    *            TIMER             *"),
            row(CLOCK_TOP),
            row(""),
            row(""),
        },
        {
            GREEN,
            RULE_COLOURS + std::string(14, 'L'),
            RULE_COLOURS + std::string(14, 'L'),
            quColours + std::string(14, 'L'),
            RULE_COLOURS + std::string(14, 'g'),
            RULE_COLOURS + "g" + std::string(8, 'L') + "ggggg",
            RULE_COLOURS + std::string(14, 'g'),
            LETTERS_COLOURS + "g" + std::string(10, 'L') + "ggg",
            RULE_COLOURS + std::string(14, 'g'),
            RULE_COLOURS + "g" + std::string(12, 'L') + "g",
            RULE_COLOURS + std::string(14, 'g'),
            LETTERS_COLOURS + "g" + std::string(8, 'L') + "ggggg",
            RULE_COLOURS + std::string(14, 'g'),
            RULE_COLOURS + "g" + std::string(11, 'L') + "gg",
            RULE_COLOURS + std::string(14, 'g'),
            quLastColours + "g" + std::string(9, 'L') + "gggg",
            RULE_COLOURS + std::string(14, 'g'),
            RULE_COLOURS + "g" + std::string(8, 'L') + "ggggg",
            CLOCK_TOP_COLOURS,
            "ggggy" + std::string(30, 'w') + "ygggg",
            "ggggy" + std::string(30, 'm') + "ygggg",
            "ggggy" + std::string(12, 'g') + "ttttt" + std::string(13, 'g') + "ygggg",
            CLOCK_TOP_COLOURS,
            GREEN,
            GREEN,
        });
}

// A total whose text and trailing blank need more than the eight columns
// behind the equals sign starts on the next row instead.
TEST_F(PlayScreenTest, ATotalTooWideForThePanelGoesToTheNextRow) {
    addPlayer("ABC", -12345.5f);
    drawPlayScreen(console, boardOf(std::vector<std::string>(CELL_COUNT, "E")), roster, art);
    EXPECT_EQ(rowPicture(console.screen(), 6), row(RULE + " ABC ="));
    EXPECT_EQ(rowPicture(console.screen(), 7), row("-12345.5     ▒     ▒     ▒"));
}

TEST_F(PlayScreenTest, DrawBoardPutsTheGridAtTheRowItIsGiven) {
    console.clearScreen();
    console.setColors(15, 2);
    drawBoard(console, boardOf(std::vector<std::string>(CELL_COUNT, "E")), art, 1);
    EXPECT_EQ(rowPicture(console.screen(), 1), row(RULE));
    EXPECT_EQ(rowPicture(console.screen(), 3), row(" ▒  E  ▒  E  ▒  E  ▒  E  ▒"));
    EXPECT_EQ(rowPicture(console.screen(), 17), row(RULE));
    EXPECT_EQ(rowPicture(console.screen(), 18), row(""));
    EXPECT_EQ(console.screen().at(1, 2).fg, 15);
}

}  // namespace
}  // namespace lexumo
