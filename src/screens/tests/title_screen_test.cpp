#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen_rig.h"
#include "screens/block_art.h"
#include "screens/title_screen.h"
#include "console/testing/keys.h"

namespace lexumo {
namespace {

using testing::cellsText;
using testing::F1_KEY;
using testing::ScreenRig;
using namespace std::chrono_literals;

constexpr int FRAME_LEFT = 7;
constexpr int FRAME_WIDTH = 28;

// "S" stands for the shade glyph 177; every other character is itself.
std::string shaded(const std::string& picture) {
    std::string text = picture;
    for (char& ch : text) {
        if (ch == 'S') ch = '\xB1';
    }
    return text;
}

// One letter per cell: b blinking blue, r blinking red, w bright white,
// y blinking yellow, g light green, all on black; "?" for anything else.
char colourLetter(const Cell& cell) {
    struct Letter {
        char letter;
        int fg;
        bool blink;
    };
    constexpr Letter LETTERS[] = {
        {'b', 1, true}, {'r', 4, true}, {'w', 15, false}, {'y', 14, true}, {'g', 10, false},
    };
    for (const Letter& l : LETTERS) {
        if (cell.fg == l.fg && cell.blink == l.blink && cell.bg == 0) return l.letter;
    }
    return '?';
}

std::string colourLetters(const Screen& screen, int row, int column, int length) {
    std::string letters;
    for (int c = column; c < column + length; ++c) letters += colourLetter(screen.at(row, c));
    return letters;
}

struct FrameRow {
    int row;
    std::string picture;  // columns 7-34
    std::string colours;  // one colourLetter for the whole row, or one per cell
};

const std::string ROW_2 = "SSSSSSSSSSSSSSSSSSSSSSSSSSSS";
const std::string ROW_3 = "S                          S";
const std::string ROW_4 = "S SSSSSSSSSSSSSSSSSSSSSSSS S";
const std::string ROW_5 = "S S                      S S";
const std::string ROW_6 = "S S SSSSSSSSSSSSSSSSSSSS S S";
const std::string ROW_8 = "S S S SSSSSSSSSSSSSSSS S S S";
const std::string ROW_10 = "S S S S SSSSSSSSSSSS S S S S";
const std::string TITLE_COLOURS = "rrrrrrrrrwwwwwwwwwwrrrrrrrrr";

const std::vector<FrameRow> FRAME = {
    {2, ROW_2, "b"},
    {3, ROW_3, "b"},
    {4, ROW_4, "b"},
    {5, ROW_5, "b"},
    {6, ROW_6, "b"},
    {7, "S S S                  S S S", "b"},
    {8, ROW_8, "b"},
    {9, "S S S S              S S S S", "b"},
    {10, ROW_10, "b"},
    {11, "S S S S S          S S S S S", "b"},
    {12, "S S S S S  LEXUMO  S S S S S", TITLE_COLOURS},
    {13, "S S S S S    91    S S S S S", TITLE_COLOURS},
    {14, ROW_10, "y"},
    {15, "S S S S      by      S S S S", "yyyyyyyyyyyyyggyyyyyyyyyyyyy"},
    {16, ROW_8, "y"},
    {17, "S S S      Zelmot      S S S", "yyyyyyyyyyyggggggyyyyyyyyyyy"},
    {18, ROW_6, "y"},
    {19, ROW_5, "y"},
    {20, ROW_4, "y"},
    {21, ROW_3, "y"},
    {22, ROW_2, "y"},
};

struct TitleRig : ScreenRig {
    BlockArt art;
    TitleRig() { buildBlockArt(art); }
};

::testing::AssertionResult blankIn7On0(const Screen& screen, int row, int first, int last) {
    for (int c = first; c <= last; ++c) {
        const Cell& cell = screen.at(row, c);
        if (cell != Cell{}) {
            return ::testing::AssertionFailure() << "cell (" << row << ", " << c << ") is '"
                                                 << cell.ch << "' " << int{cell.fg} << " on "
                                                 << int{cell.bg};
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(TitleScreen, FrameRowsFollowTheTable) {
    TitleRig rig;
    rig.platform.type("A");
    showTitleScreen(rig.console, rig.art);
    const Screen& screen = rig.console.screen();

    for (const FrameRow& expected : FRAME) {
        SCOPED_TRACE("row " + std::to_string(expected.row));
        ASSERT_EQ(expected.picture.size(), std::size_t{FRAME_WIDTH});
        EXPECT_EQ(cellsText(screen, expected.row, FRAME_LEFT, FRAME_WIDTH), shaded(expected.picture));
        const std::string colours = expected.colours.size() == 1
                                        ? std::string(FRAME_WIDTH, expected.colours[0])
                                        : expected.colours;
        EXPECT_EQ(colourLetters(screen, expected.row, FRAME_LEFT, FRAME_WIDTH), colours);
    }
}

TEST(TitleScreen, NothingOutsideTheFrameButThePrompt) {
    TitleRig rig;
    rig.platform.type("A");
    showTitleScreen(rig.console, rig.art);
    const Screen& screen = rig.console.screen();

    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        EXPECT_TRUE(blankIn7On0(screen, row, 1, 6));
        EXPECT_TRUE(blankIn7On0(screen, row, 35, 40));
    }
    for (int row : {1, 23, 25}) EXPECT_TRUE(blankIn7On0(screen, row, 7, 34));
    EXPECT_EQ(cellsText(screen, 24, 7, 27), "PRESS ANY KEY TO START GAME");
    for (int c = 7; c <= 33; ++c) {
        EXPECT_EQ(screen.at(24, c), (Cell{screen.at(24, c).ch, 15, 0, true})) << "column " << c;
    }
    EXPECT_TRUE(blankIn7On0(screen, 24, 34, 34));

    EXPECT_EQ(rig.console.cursorRow(), 24);
    EXPECT_EQ(rig.console.cursorColumn(), 29);
    EXPECT_EQ(rig.console.foreground(), 31);
    EXPECT_EQ(rig.console.background(), 0);
}

// Keys typed before the title appears are already in the type-ahead buffer.
TEST(TitleScreen, AWaitingKeyEndsTheWaitAtOnceAndGivesItsCode) {
    struct Case {
        const char* name;
        std::string key;
        int code;
    };
    const Case cases[] = {
        {"A", "A", 65},       {"a", "a", 97},          {"blank", " ", 32},
        {"Enter", "\r", 13}, {"Escape", "\x1b", 27}, {"F1", F1_KEY, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TitleRig rig;
        rig.console.seedRandom(45296.78);
        Generator expected = rig.console.generator();
        expected.nextRandom();
        rig.platform.typeKey(c.key);
        rig.console.idle();
        ASSERT_EQ(rig.console.keysWaiting(), 1u);

        EXPECT_EQ(showTitleScreen(rig.console, rig.art), c.code);
        EXPECT_EQ(rig.console.generator().state(), expected.state());
        EXPECT_EQ(rig.console.keysWaiting(), 0u);
        EXPECT_EQ(rig.platform.elapsed(), Duration::zero());
    }
}

TEST(TitleScreen, WaitsForTheFirstKeyWithoutDrawingAndKeepsTheNext) {
    TitleRig rig;
    rig.platform.typeAt(5s, "x");
    rig.platform.typeAt(5s, "y");

    EXPECT_EQ(showTitleScreen(rig.console, rig.art), 'x');
    EXPECT_EQ(rig.platform.elapsed(), 5s);
    EXPECT_EQ(rig.console.pollKey(), "y");
    ASSERT_FALSE(rig.platform.sights().empty());
    for (const testing::Sight& sight : rig.platform.sights()) {
        EXPECT_TRUE(sight.screen == rig.console.screen()) << "a wait showed another screen";
    }
}

// Stands in for the generator to see what the screen held at each draw.
class WatchedDraws final : public RandomSource {
public:
    explicit WatchedDraws(const Console& console) : console_(console) {}
    float nextRandom() override {
        screens.push_back(console_.screen());
        foregrounds.push_back(console_.foreground());
        return 0.5f;
    }
    std::vector<Screen> screens;
    std::vector<int> foregrounds;

private:
    const Console& console_;
};

TEST(TitleScreen, DrawsItsOneNumberOnTheClearedScreenBeforeTheFrame) {
    TitleRig rig;
    rig.console.setColors(7, 0);
    rig.console.putText("left over");
    WatchedDraws draws(rig.console);
    rig.console.useRandom(draws);
    rig.platform.type("A");
    showTitleScreen(rig.console, rig.art);

    ASSERT_EQ(draws.screens.size(), 1u);
    EXPECT_EQ(draws.foregrounds[0], 17);
    Screen blank;
    blank.width = NARROW_COLUMNS;
    EXPECT_TRUE(draws.screens[0] == blank) << "the screen was not blank at the draw";
}

}  // namespace
}  // namespace lexumo
