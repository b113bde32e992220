#include <gtest/gtest.h>

#include <chrono>

#include "console/program_end.h"
#include "console/testing/end_status.h"
#include "console/testing/rig.h"

namespace lexumo {
namespace {

using std::chrono::seconds;

class ScreenMeaning : public testing::OnHeadlessConsole {
protected:
    // A round's screen with its board, players and a running clock.
    void describeRound() {
        console.describeScreen(ScreenKind::Round);
        console.describeBoard({"Qu", "A"});
        console.describePlayers({{"AB ", 5.0f}});
        console.startTicker(6, [] {});
        console.describeClockStart();
    }
};

// A screen cleared or blanked by a change of width means nothing yet; only
// the count of rounds outlives it.
TEST_F(ScreenMeaning, AClearOrANewWidthForgetsAllButTheRounds) {
    for (const auto& forget : {+[](Console& c) { c.clearScreen(); }, +[](Console& c) { c.setTextWidth(80); }}) {
        console.setTextWidth(40);
        describeRound();
        forget(console);
        ScreenDescription expected;
        expected.round = console.description().round;
        EXPECT_EQ(console.description(), expected);
    }
    EXPECT_EQ(console.description().round, 2);
}

TEST_F(ScreenMeaning, SettingTheSameWidthKeepsTheDescription) {
    console.setTextWidth(40);
    describeRound();
    console.setTextWidth(40);
    EXPECT_EQ(console.description().kind, ScreenKind::Round);
}

// A round is counted when its screen is first described, not again when
// the same screen is described more (its clock, its stars).
TEST_F(ScreenMeaning, RoundsAreCountedFromTheScreensOfTheGame) {
    describeRound();
    console.describeScreen(ScreenKind::Round);
    console.describeStars(4);
    EXPECT_EQ(console.description().round, 1);
    EXPECT_EQ(console.description().clock->stars, 4);
    console.describeScreen(ScreenKind::TimeUp, "PRESS");
    console.describeScreen(ScreenKind::Round);
    EXPECT_EQ(console.description().round, 2);
}

TEST_F(ScreenMeaning, TheClockStartsWithTheTickerAtItsInterval) {
    platform.typeAt(seconds(3), "x");
    console.idle();
    describeRound();
    const DescribedClock& clock = *console.description().clock;
    EXPECT_EQ(clock.started, Instant{} + seconds(3));
    EXPECT_EQ(std::chrono::round<std::chrono::milliseconds>(clock.interval).count(), 5987);  // 109 / 18.2065 s
    EXPECT_EQ(clock.stars, 0);
}

// The fatal error report is written over whatever screen was up: it is read
// as text.
TEST_F(ScreenMeaning, AFatalErrorReportIsText) {
    describeRound();
    platform.typeAt(seconds(1), "k");
    testing::endStatus([&] { console.reportFatalError("Illegal function call"); });
    EXPECT_EQ(console.description().kind, ScreenKind::Text);
    EXPECT_TRUE(console.description().faces.empty());
}

}  // namespace
}  // namespace lexumo
