#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless.h"
#include "console/program_end.h"
#include "console/testing/counting_platform.h"

namespace lexumo {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const std::string F1("\0;", 2);
const std::string UP("\0H", 2);

class Keyboard : public ::testing::Test {
protected:
    HeadlessPlatform headless;
    CountingPlatform platform{headless};
    Console console{platform};

    std::vector<std::string> pollAll() {
        std::vector<std::string> keys;
        for (std::string key = console.pollKey(); !key.empty(); key = console.pollKey())
            keys.push_back(key);
        return keys;
    }
};

TEST_F(Keyboard, PollNeverWaits) {
    headless.typeAt(seconds(1), "a");
    EXPECT_EQ(console.pollKey(), "");
    EXPECT_EQ(platform.waits(), 0);
    EXPECT_EQ(headless.elapsed(), Duration::zero());
}

TEST_F(Keyboard, TypeAheadKeepsEveryKeyInOrder) {
    headless.type("ab");
    headless.typeKey(F1);
    headless.typeAt(seconds(1), "\r");
    headless.typeAt(seconds(2), UP);
    console.idle();
    console.idle();
    console.idle();
    EXPECT_EQ(console.keysWaiting(), 5u);
    EXPECT_EQ(pollAll(), (std::vector<std::string>{"a", "b", F1, "\r", UP}));
    ASSERT_EQ(F1.size(), 2u);
    EXPECT_EQ(F1[0], 0);
    EXPECT_EQ(F1[1], 59);
}

TEST_F(Keyboard, FullTypeAheadBufferRingsAndDropsTheKey) {
    headless.type(std::string(TYPE_AHEAD_LIMIT, 'k') + "xy");
    console.idle();
    EXPECT_EQ(console.keysWaiting(), TYPE_AHEAD_LIMIT);
    EXPECT_EQ(headless.bells(), 2);
    console.pollKey();
    headless.type("z");
    console.idle();
    EXPECT_EQ(headless.bells(), 2);
    std::vector<std::string> keys = pollAll();
    EXPECT_EQ(keys.back(), "z");
}

TEST_F(Keyboard, IdleEndsAtTheDeadlineOrTheFirstKey) {
    console.idle(Instant{} + seconds(2));
    EXPECT_EQ(headless.elapsed(), seconds(2));
    EXPECT_EQ(console.keysWaiting(), 0u);
    headless.typeAt(seconds(3), "a");
    console.idle(Instant{} + seconds(5));
    EXPECT_EQ(headless.elapsed(), seconds(3));
    EXPECT_EQ(console.pollKey(), "a");
}

TEST_F(Keyboard, IdleShowsTheScreen) {
    console.putText("shown");
    console.idle(Instant{} + seconds(1));
    EXPECT_EQ(headless.shown(), console.screen());
    EXPECT_FALSE(headless.cursorShown());
}

TEST_F(Keyboard, PauseLastsItsLengthAndLeavesKeysQueued) {
    headless.typeAt(milliseconds(300), "a");
    headless.typeAt(milliseconds(600), "b");
    console.pause(seconds(1));
    EXPECT_EQ(headless.elapsed(), seconds(1));
    EXPECT_EQ(pollAll(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(Keyboard, WaitKeyPlacesTheCursorAndReturnsTheKey) {
    headless.typeAt(seconds(4), F1);
    EXPECT_EQ(waitKey(console, 7, 9), F1);
    EXPECT_EQ(console.cursorRow(), 7);
    EXPECT_EQ(console.cursorColumn(), 9);
    EXPECT_EQ(headless.elapsed(), seconds(4));
    EXPECT_EQ(platform.waits(), 1);
}

TEST_F(Keyboard, WaitKeyTakesAKeyTypedAheadWithoutWaiting) {
    headless.type("q");
    console.idle();
    EXPECT_EQ(waitKey(console, 1, 1), "q");
    EXPECT_EQ(platform.waits(), 1);
}

TEST_F(Keyboard, BreakKeyEndsTheProgramAtTheCursor) {
    console.moveCursor(5, 10);
    headless.typeAt(seconds(2), "\x03");
    headless.typeAt(seconds(3), "k");
    try {
        waitKey(console, 5, 10);
        ADD_FAILURE() << "no break";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, EXIT_BREAK);
    }
    EXPECT_EQ(rowPicture(console.screen(), 5).substr(0, 16), std::string(9, ' ') + "*Break*");
    EXPECT_EQ(headless.keysPending(), 0u);
}

TEST(Headless, ClockJumpsToTheFirstKeyOrTheDeadline) {
    HeadlessPlatform platform;
    const Screen screen;
    const View view{screen, 1, 1, false};
    std::vector<std::string> keys;
    platform.typeAt(seconds(5), "a");
    platform.typeAt(seconds(5), "b");
    platform.typeAt(seconds(9), "c");
    platform.wait(view, Instant{} + seconds(3), keys);
    EXPECT_EQ(platform.elapsed(), seconds(3));
    EXPECT_TRUE(keys.empty());
    platform.wait(view, Instant{} + seconds(5), keys);
    EXPECT_EQ(platform.elapsed(), seconds(5));
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));
    platform.wait(view, std::nullopt, keys);
    EXPECT_EQ(platform.elapsed(), seconds(9));
    EXPECT_EQ(keys.back(), "c");
    EXPECT_THROW(platform.wait(view, std::nullopt, keys), ScriptEnded);
}

TEST(Headless, ClockNeverRunsBackwards) {
    HeadlessPlatform platform;
    const Screen screen;
    const View view{screen, 1, 1, true};
    std::vector<std::string> keys;
    platform.wait(view, Instant{} + seconds(10), keys);
    platform.typeAt(seconds(2), "late");
    platform.wait(view, Instant{} + seconds(1), keys);
    EXPECT_EQ(platform.elapsed(), seconds(10));
    EXPECT_EQ(keys, std::vector<std::string>{"late"});
    platform.type("xy");
    platform.typeKey(F1);
    keys.clear();
    platform.wait(view, Instant{}, keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"x", "y", F1}));
    EXPECT_EQ(platform.elapsed(), seconds(10));
    EXPECT_TRUE(platform.cursorShown());
}

TEST(Headless, TimeOfDayRunsFromTheStartOfDay) {
    HeadlessPlatform platform;
    EXPECT_EQ(platform.hundredthsSinceMidnight(), 10 * 60 * 60 * 100);
    std::vector<std::string> keys;
    const Screen screen;
    platform.wait(View{screen, 1, 1, false}, Instant{} + milliseconds(1234), keys);
    EXPECT_EQ(platform.hundredthsSinceMidnight(), 10 * 60 * 60 * 100 + 123);
}

}  // namespace
}  // namespace lexumo
