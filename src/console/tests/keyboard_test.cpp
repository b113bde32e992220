/*
 * Checks the keyboard side of the console (polling, type-ahead, idling, pausing and waiting for a
 * key) and the fake clock of HeadlessPlatform that these tests rest on. Keys are scripted for a
 * moment in time; a wait jumps the clock to the next key or to the deadline, whichever comes
 * first, and hands over the keys that are due. The tests then compare elapsed time, number of
 * waits and queue contents, so no real time is spent.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/platform.h"
#include "console/program_end.h"
#include "console/testing/end_status.h"
#include "console/testing/keys.h"
#include "console/testing/recording_platform.h"
#include "console/testing/rig.h"
#include "console/testing/screen_text.h"

namespace lexumo {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

using testing::F1_KEY;
using testing::UP_KEY;

class Keyboard : public testing::OnHeadlessConsole {
protected:
    // A wait loop that spins fails at once instead of running on at the
    // same fake moment.
    Keyboard() { platform.limitWaits(1000); }

    // An empty string from pollKey means that no key is queued and ends the loop. An extended key
    // starts with a zero byte but has size 2, so it does not stop it.
    std::vector<std::string> pollAll() {
        std::vector<std::string> keys;
        for (std::string key = console.pollKey(); !key.empty(); key = console.pollKey())
            keys.push_back(key);
        return keys;
    }
};

TEST_F(Keyboard, PollNeverWaits) {
    // The key lies a second ahead. A poll that waited would find it and move the clock, and both
    // checks below would fail.
    platform.typeAt(seconds(1), "a");
    EXPECT_EQ(console.pollKey(), "");
    EXPECT_EQ(platform.waits(), 0);
    EXPECT_EQ(platform.elapsed(), Duration::zero());
}

TEST_F(Keyboard, TypeAheadKeepsEveryKeyInOrder) {
    platform.type("ab");
    platform.typeKey(F1_KEY);
    platform.typeAt(seconds(1), "\r");
    platform.typeAt(seconds(2), UP_KEY);
    // Each idle without a deadline ends at the next arrival: the first takes the three keys due
    // now, the second jumps to 1 s and the third to 2 s.
    console.idle();
    console.idle();
    console.idle();
    EXPECT_EQ(console.keysWaiting(), 5u);
    EXPECT_EQ(pollAll(), (std::vector<std::string>{"a", "b", F1_KEY, "\r", UP_KEY}));
    ASSERT_EQ(F1_KEY.size(), 2u);
    EXPECT_EQ(F1_KEY[0], 0);
    EXPECT_EQ(F1_KEY[1], 59);
}

TEST_F(Keyboard, FullTypeAheadBufferRingsAndDropsTheKey) {
    // The buffer is filled exactly, so "x" and "y" are the two keys too many and each rings the
    // bell once.
    platform.type(std::string(TYPE_AHEAD_LIMIT, 'k') + "xy");
    console.idle();
    EXPECT_EQ(console.keysWaiting(), TYPE_AHEAD_LIMIT);
    EXPECT_EQ(platform.bells(), 2);
    // Frees one place, which "z" then takes without another bell.
    console.pollKey();
    platform.type("z");
    console.idle();
    EXPECT_EQ(platform.bells(), 2);
    std::vector<std::string> keys = pollAll();
    EXPECT_EQ(keys.back(), "z");
}

TEST_F(Keyboard, IdleEndsAtTheDeadlineOrTheFirstKey) {
    // Instant{} is where the fake clock starts, so elapsed equals the deadline when no key comes.
    console.idle(Instant{} + seconds(2));
    EXPECT_EQ(platform.elapsed(), seconds(2));
    EXPECT_EQ(console.keysWaiting(), 0u);
    platform.typeAt(seconds(3), "a");
    console.idle(Instant{} + seconds(5));
    EXPECT_EQ(platform.elapsed(), seconds(3));
    EXPECT_EQ(console.pollKey(), "a");
}

TEST_F(Keyboard, IdleShowsTheScreen) {
    console.putText("shown");
    console.idle(Instant{} + seconds(1));
    EXPECT_EQ(platform.shown(), console.screen());
    EXPECT_FALSE(platform.cursorShown());
}

// Unlike idle, a pause is not cut short by a key: it runs its full second although keys arrive at
// 300 and 600 ms.
TEST_F(Keyboard, PauseLastsItsLengthAndLeavesKeysQueued) {
    platform.typeAt(milliseconds(300), "a");
    platform.typeAt(milliseconds(600), "b");
    console.pause(seconds(1));
    EXPECT_EQ(platform.elapsed(), seconds(1));
    EXPECT_EQ(pollAll(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(Keyboard, WaitKeyPlacesTheCursorAndReturnsTheKey) {
    platform.typeAt(seconds(4), F1_KEY);
    EXPECT_EQ(waitKey(console, 7, 9), F1_KEY);
    EXPECT_EQ(console.cursorRow(), 7);
    EXPECT_EQ(console.cursorColumn(), 9);
    EXPECT_EQ(platform.elapsed(), seconds(4));
    // One wait covers the whole four seconds; a higher count would mean that the loop wakes up for
    // nothing.
    EXPECT_EQ(platform.waits(), 1);
}

TEST_F(Keyboard, WaitKeyTakesAKeyTypedAheadWithoutWaiting) {
    platform.type("q");
    console.idle();
    EXPECT_EQ(waitKey(console, 1, 1), "q");
    // The single wait is the one made by idle; waitKey found the key in the buffer and added none.
    EXPECT_EQ(platform.waits(), 1);
}

TEST_F(Keyboard, BreakKeyEndsTheProgramAtTheCursor) {
    console.moveCursor(5, 10);
    platform.typeAt(seconds(2), "\x03");
    // The report after the break waits for this key; no key pending at the end shows that it was
    // used.
    platform.typeAt(seconds(3), "k");
    EXPECT_EQ(testing::endStatus([&] { waitKey(console, 5, 10); }), EXIT_BREAK) << "no break";
    // Column 10 leaves nine blanks in front, and 9 + 7 letters make the 16 characters compared.
    EXPECT_EQ(testing::rowText(console.screen(), 5).substr(0, 16), std::string(9, ' ') + "*Break*");
    EXPECT_EQ(platform.keysPending(), 0u);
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
    // A key due exactly at the deadline is still delivered, and keys scripted for the same moment
    // come together.
    platform.wait(view, Instant{} + seconds(5), keys);
    EXPECT_EQ(platform.elapsed(), seconds(5));
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));
    platform.wait(view, std::nullopt, keys);
    EXPECT_EQ(platform.elapsed(), seconds(9));
    EXPECT_EQ(keys.back(), "c");
    // With no deadline and no key left nothing could end the wait, so the platform throws instead
    // of hanging.
    EXPECT_THROW(platform.wait(view, std::nullopt, keys), ScriptEnded);
}

TEST(Headless, ClockNeverRunsBackwards) {
    HeadlessPlatform platform;
    const Screen screen;
    const View view{screen, 1, 1, true};
    std::vector<std::string> keys;
    platform.wait(view, Instant{} + seconds(10), keys);
    // This moment is already past, as is the deadline below, so the key is handed over at once and
    // the clock stays at 10 s. typeAt delivers its text as one key, while type makes one key of
    // each character.
    platform.typeAt(seconds(2), "late");
    platform.wait(view, Instant{} + seconds(1), keys);
    EXPECT_EQ(platform.elapsed(), seconds(10));
    EXPECT_EQ(keys, std::vector<std::string>{"late"});
    platform.type("xy");
    platform.typeKey(F1_KEY);
    keys.clear();
    // Even a deadline long past lets the keys that are due through.
    platform.wait(view, Instant{}, keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"x", "y", F1_KEY}));
    EXPECT_EQ(platform.elapsed(), seconds(10));
    EXPECT_TRUE(platform.cursorShown());
}

TEST(Headless, TimeOfDayRunsFromTheStartOfDay) {
    HeadlessPlatform platform;
    // The fake day starts at ten o'clock, which is 3,600,000 hundredths.
    EXPECT_EQ(platform.hundredthsSinceMidnight(), 10 * 60 * 60 * 100);
    std::vector<std::string> keys;
    const Screen screen;
    platform.wait(View{screen, 1, 1, false}, Instant{} + milliseconds(1234), keys);
    // 1234 ms are 123.4 hundredths, and the fraction is dropped from the reading.
    EXPECT_EQ(platform.hundredthsSinceMidnight(), 10 * 60 * 60 * 100 + 123);
}

}  // namespace
}  // namespace lexumo
