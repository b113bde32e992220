#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "console/program_end.h"
#include "console/testing/end_status.h"
#include "console/testing/keys.h"
#include "console/testing/rig.h"

namespace lexumo {
namespace {

using std::chrono::seconds;

class ScreenMeaning : public testing::OnHeadlessConsole {
protected:
    // Counts the describer's calls and adds the step's player as the prompt.
    void countDescriptions() {
        console.describeWith([this](const ScreenStep& step, ScreenDescription& description) {
            ++described;
            description.prompt = std::to_string(step.player);
        });
    }
    int described = 0;
};

// The console says the step's kind and, for the screens read as text, their
// text; the describer says the rest.
TEST_F(ScreenMeaning, TheStepsKindWithTheTextOfTextScreens) {
    console.putText("HOW MANY \xB1 PEOPLE");
    EXPECT_EQ(console.description().kind, ScreenKind::Text);
    EXPECT_EQ(console.description().lines, std::vector<std::string>{"HOW MANY PEOPLE"});
    console.markStep(ScreenKind::Round);
    EXPECT_EQ(console.description().kind, ScreenKind::Round);
    EXPECT_TRUE(console.description().lines.empty());
    countDescriptions();
    console.markStep(ScreenKind::ScoreEntry, 3);
    EXPECT_EQ(console.description().prompt, "3");
    console.describeWith({});
    EXPECT_EQ(console.description().prompt, "3") << "the last description stands";
    console.markStep(ScreenKind::ScoreEntry, 3);
    EXPECT_EQ(console.description().prompt, "");
}

// The step outlives a clear and a change of width: the change of width as
// the program ends leaves the last screen's step described.
TEST_F(ScreenMeaning, AStepLastsUntilTheNext) {
    console.markStep(ScreenKind::Final);
    console.clearScreen();
    console.setTextWidth(40);
    EXPECT_EQ(console.description().kind, ScreenKind::Final);
}

// A screen that waits is not described again; a change of the screen, the
// step or the line typed is.
TEST_F(ScreenMeaning, DescribedAgainOnlyWhenSomethingChanged) {
    countDescriptions();
    console.markStep(ScreenKind::Title);
    for (int i = 1; i <= 3; ++i) {
        console.idle(platform.now() + seconds(1));
    }
    EXPECT_EQ(described, 1);
    console.putText("X");
    console.idle(platform.now() + seconds(1));
    EXPECT_EQ(described, 2);
    EXPECT_EQ(console.description().lines.back(), "X");
}

// The line as far as it is typed, as it is echoed: nothing before the
// entry, "" at its start, each key and Backspace, nothing once entered.
TEST_F(ScreenMeaning, TheEntryIsTheLineTypedSoFar) {
    std::vector<std::optional<std::string>> seen;
    platform.beforeEachWait([&](const View& view, std::optional<Instant>) {
        seen.push_back(view.description->entry);
    });
    platform.typeAt(seconds(1), "1");
    platform.typeAt(seconds(2), "x");
    platform.typeAt(seconds(3), "\x08");
    platform.typeAt(seconds(4), "5");
    platform.typeAt(seconds(5), testing::ENTER_KEY);
    console.markStep(ScreenKind::ScoreEntry, 1);
    EXPECT_EQ(console.description().entry, std::nullopt);
    EXPECT_EQ(console.readNumber("SCORE"), 15.0f);
    EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{"", "1", "1x", "1", "15"}));
    EXPECT_EQ(console.description().entry, std::nullopt);
}

TEST_F(ScreenMeaning, TheClockStartsWithTheTickerAtItsInterval) {
    platform.typeAt(seconds(3), "x");
    console.idle();
    console.markStep(ScreenKind::Round);
    EXPECT_FALSE(console.description().clock);
    console.startTicker(6, [] {});
    const DescribedClock& clock = *console.description().clock;
    EXPECT_EQ(clock.started, Instant{} + seconds(3));
    EXPECT_EQ(std::chrono::round<std::chrono::milliseconds>(clock.interval).count(), 5987);  // 109 / 18.2065 s
    EXPECT_EQ(clock.stars, 0);
    console.stopTicker();
    EXPECT_FALSE(console.description().clock);
}

// The fatal error report is written over whatever screen was up: an error
// with its message, read as text; a break is text.
TEST_F(ScreenMeaning, AFatalErrorReportIsAnErrorWithItsMessage) {
    console.markStep(ScreenKind::Round);
    console.startTicker(6, [] {});
    platform.typeAt(seconds(1), "k");
    testing::endStatus([&] { console.reportFatalError("Illegal function call"); });
    const ScreenDescription& report = console.description();
    EXPECT_EQ(report.kind, ScreenKind::Error);
    EXPECT_EQ(report.message, "Illegal function call");
    EXPECT_FALSE(report.clock);
    ASSERT_FALSE(report.lines.empty());
    EXPECT_EQ(report.lines[0].rfind("Illegal function call in module LEXUMO91 at address ", 0), 0u);
}

TEST_F(ScreenMeaning, ABreakDuringAnEntryIsText) {
    console.markStep(ScreenKind::Initials, 1);
    platform.typeAt(seconds(1), "A");
    platform.typeAt(seconds(2), testing::BREAK_KEY);
    platform.typeAt(seconds(4), "k");
    EXPECT_EQ(testing::endStatus([&] { console.readLine(""); }), EXIT_BREAK);
    EXPECT_EQ(console.description().kind, ScreenKind::Text);
    EXPECT_EQ(console.description().entry, std::nullopt);
    EXPECT_TRUE(console.description().message.empty());
}

}  // namespace
}  // namespace lexumo
