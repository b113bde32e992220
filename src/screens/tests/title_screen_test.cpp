/*
 * Runs the title screen on a simulated console and checks its picture, its wait for a key and its
 * single random draw. Keys have to be scripted before the call, since it returns only once it has
 * one. The draw is checked twice: by comparing generator states, and by a substitute source that
 * copies the screen at the moment it is asked for a number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/testing/keys.h"
#include "console/testing/picture.h"
#include "console/testing/rig.h"
#include "records/block_art.h"
#include "screens/title_screen.h"

namespace lexumo {
namespace {

using testing::F1_KEY;
using testing::Rig;
using namespace std::chrono_literals;

struct TitleRig : Rig {
    BlockArt art;
    TitleRig() : Rig(NARROW_COLUMNS) { buildBlockArt(art); }
};

TEST(TitleScreen, FramesTitleAndPromptAsPictured) {
    TitleRig rig;
    rig.platform.type("A");
    showTitleScreen(rig.console, rig.art);
    EXPECT_TRUE(testing::showsPicture(rig.console.screen(), testing::readPicture("screens/title")));
}

TEST(TitleScreen, WaitsOnThePromptRowInThePromptsColours) {
    TitleRig rig;
    rig.platform.type("A");
    showTitleScreen(rig.console, rig.art);
    // The prompt fills columns 7 to 33, so column 29 is the blank before its last word, not the
    // place where printing stopped.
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
    // The code is the first character of the key's string as an unsigned value, which is why F1
    // gives 0.
    const Case cases[] = {
        {"A", "A", 65},       {"a", "a", 97},          {"blank", " ", 32},
        {"Enter", "\r", 13}, {"Escape", "\x1b", 27}, {"F1", F1_KEY, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TitleRig rig;
        rig.console.seedRandom(45296.78);
        // A copy taken before the screen runs and advanced by one step; equal states afterwards
        // mean exactly one number was drawn, whichever key ended the wait.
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
    // Both keys arrive at the same moment, so y must stay in the buffer when x ends the wait.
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
        // The title screen discards the number, so a fixed value serves.
        return 0.5f;
    }
    // Copies, not references, because the screen goes on changing after the draw.
    std::vector<Screen> screens;
    std::vector<int> foregrounds;

private:
    const Console& console_;
};

TEST(TitleScreen, DrawsItsOneNumberOnTheClearedScreenBeforeTheFrame) {
    TitleRig rig;
    rig.console.setColors(7, 0);
    // Leftover text makes a draw that came before the clear show up as a screen that is not blank.
    rig.console.putText("left over");
    WatchedDraws draws(rig.console);
    rig.console.useRandom(draws);
    rig.platform.type("A");
    showTitleScreen(rig.console, rig.art);

    ASSERT_EQ(draws.screens.size(), 1u);
    // Colour 17 is set after the clear and before the draw, so seeing it here pins the draw
    // between that change and the frame.
    EXPECT_EQ(draws.foregrounds[0], 17);
    Screen blank;
    blank.width = NARROW_COLUMNS;
    EXPECT_TRUE(draws.screens[0] == blank) << "the screen was not blank at the draw";
}

}  // namespace
}  // namespace lexumo
