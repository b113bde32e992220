#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "contact_lines.h"
#include "screen_rig.h"
#include "screens/get_ready.h"

namespace lexumo {
namespace {

using testing::cellsText;
using testing::RecordingPlatform;
using testing::ScreenRig;
using namespace std::chrono_literals;

const std::array<std::string, 11> NOTICE = {
    std::string(22, ' '),
    "   ANY CONTRIBUTION   ",
    "       WILL BE        ",
    "     APPRECIATED      ",
    "         ---          ",
    std::string(CONTACT_NAME_LINE),
    std::string(CONTACT_STREET_LINE),
    std::string(CONTACT_TOWN_LINE),
    "         ---          ",
    std::string(CONTACT_MAIL_LINE),
    std::string(22, ' '),
};

void write(Screen& screen, int row, int column, const std::string& text, Cell colours) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        colours.ch = static_cast<unsigned char>(text[i]);
        screen.at(row, column + static_cast<int>(i)) = colours;
    }
}

// The get-ready screen over a screen cleared in the caller's colours.
Screen expectedScreen(int callerForeground, int callerBackground) {
    Screen screen;
    screen.width = NARROW_COLUMNS;
    screen.cells.fill(Cell{' ', std::uint8_t(callerForeground % 16), std::uint8_t(callerBackground % 8),
                           callerForeground >= 16});
    write(screen, 6, 14, "...GET READY...", Cell{' ', 10, 1, true});
    for (std::size_t line = 0; line < NOTICE.size(); ++line) {
        write(screen, 11 + static_cast<int>(line), 11, NOTICE[line], Cell{' ', 14, 0, false});
    }
    return screen;
}

::testing::AssertionResult sameRow(const Screen& actual, const Screen& expected, int row) {
    for (int c = 1; c <= NARROW_COLUMNS; ++c) {
        const Cell& a = actual.at(row, c);
        const Cell& e = expected.at(row, c);
        if (a != e) {
            return ::testing::AssertionFailure()
                   << "cell (" << row << ", " << c << ") is '" << a.ch << "' " << int{a.fg} << " on "
                   << int{a.bg} << (a.blink ? " blinking" : "") << ", not '" << e.ch << "' "
                   << int{e.fg} << " on " << int{e.bg} << (e.blink ? " blinking" : "");
        }
    }
    return ::testing::AssertionSuccess();
}

// First after the registration's clear in 15 on 2, then after the totals
// screen's clear in the 7 on 0 that the change of width left.
TEST(GetReady, LooksTheSameOnEveryCallersBackground) {
    ScreenRig rig;
    struct Caller {
        int fg;
        int bg;
    };
    for (const Caller caller : {Caller{15, 2}, Caller{7, 0}, Caller{20, 13}}) {
        SCOPED_TRACE("caller colours " + std::to_string(caller.fg) + " on " + std::to_string(caller.bg));
        rig.console.setColors(caller.fg, caller.bg);
        rig.console.clearScreen();
        showGetReady(rig.console);

        const Screen expected = expectedScreen(caller.fg, caller.bg);
        for (int row = 1; row <= SCREEN_ROWS; ++row) {
            EXPECT_EQ(cellsText(rig.console.screen(), row, 1, NARROW_COLUMNS),
                      cellsText(expected, row, 1, NARROW_COLUMNS));
            EXPECT_TRUE(sameRow(rig.console.screen(), expected, row));
        }
        EXPECT_EQ(rig.console.foreground(), 1);
        EXPECT_EQ(rig.console.background(), 2);
    }
}

TEST(GetReady, PauseRunsItsFullLengthReadingNoKeyAndDrawingNothing) {
    ScreenRig rig;
    RecordingPlatform& headless = rig.platform;
    headless.typeKey("Y");
    rig.console.idle();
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
    ASSERT_GT(waits.size(), waitsBefore);
    for (std::size_t i = waitsBefore; i < waits.size(); ++i) {
        EXPECT_TRUE(waits[i].screen == rig.console.screen()) << "wait " << i << " showed another screen";
    }
}

}  // namespace
}  // namespace lexumo
