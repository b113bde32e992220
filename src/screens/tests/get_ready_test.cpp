/*
 * Checks the get-ready screen on a recording console: its picture over different caller colours,
 * and its pause. The expected picture joins a stored one with the build's contact lines, so it
 * holds whatever those lines say. The pause is measured on the platform's own clock, with keys
 * arriving before, during and after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/testing/picture.h"
#include "console/testing/rig.h"
#include "contact_lines.h"
#include "screens/get_ready.h"

namespace lexumo {
namespace {

using testing::RecordingPlatform;
using testing::Rig;
using namespace std::chrono_literals;

// The get-ready screen over a screen cleared in the caller's colours, the
// build's contact lines in the notice.
testing::Picture expectedPicture(int callerForeground, int callerBackground) {
    // A '.' in the stored picture stands for a cell the caller cleared. Foregrounds from 16 up
    // blink and backgrounds wrap at 8, so 20 on 13 is expected as a blinking 4 on 5.
    testing::Picture picture = testing::readPicture(
        "screens/get_ready",
        {{'.', Cell{' ', static_cast<std::uint8_t>(callerForeground % 16), static_cast<std::uint8_t>(callerBackground % 8),
                    callerForeground >= 16}}});
    const std::pair<int, std::string_view> contacts[] = {
        {16, CONTACT_NAME_LINE}, {17, CONTACT_STREET_LINE}, {18, CONTACT_TOWN_LINE}, {20, CONTACT_MAIL_LINE}};
    for (const auto& [row, line] : contacts) picture.put(row, 11, line, 14, 0);
    return picture;
}

// First after the registration's clear in 15 on 2, then after the totals
// screen's clear in the 7 on 0 that the change of width left.
TEST(GetReady, LooksTheSameOnEveryCallersBackground) {
    Rig rig(NARROW_COLUMNS);
    struct Caller {
        int fg;
        int bg;
    };
    for (const Caller caller : {Caller{15, 2}, Caller{7, 0}, Caller{20, 13}}) {
        SCOPED_TRACE("caller colours " + std::to_string(caller.fg) + " on " + std::to_string(caller.bg));
        rig.console.setColors(caller.fg, caller.bg);
        rig.console.clearScreen();
        showGetReady(rig.console);

        EXPECT_TRUE(testing::showsPicture(rig.console.screen(), expectedPicture(caller.fg, caller.bg)));
        EXPECT_EQ(rig.console.foreground(), 1);
        EXPECT_EQ(rig.console.background(), 2);
    }
}

TEST(GetReady, PauseRunsItsFullLengthReadingNoKeyAndDrawingNothing) {
    Rig rig(NARROW_COLUMNS);
    RecordingPlatform& headless = rig.platform;
    headless.typeKey("Y");
    rig.console.idle();
    // The pause is 8000 steps of 250 microseconds, or 2 s: X falls inside it and Z after it. So Y
    // and X wait in the console and Z is still pending in the platform.
    headless.typeAt(500ms, "X");
    headless.typeAt(3s, "Z");
    rig.console.clearScreen();
    const std::size_t waitsBefore = rig.platform.sights().size();

    showGetReady(rig.console);

    EXPECT_EQ(headless.elapsed(), 2s);
    EXPECT_EQ(rig.console.keysWaiting(), 2u);
    EXPECT_EQ(rig.console.pollKey(), "Y");
    EXPECT_EQ(rig.console.pollKey(), "X");
    EXPECT_EQ(headless.keysPending(), 1u);
    const std::vector<testing::Sight>& waits = rig.platform.sights();
    // Without a recorded wait the loop below would compare nothing and still pass.
    ASSERT_GT(waits.size(), waitsBefore);
    for (std::size_t i = waitsBefore; i < waits.size(); ++i) {
        EXPECT_TRUE(waits[i].screen == rig.console.screen()) << "wait " << i << " showed another screen";
    }
}

}  // namespace
}  // namespace lexumo
