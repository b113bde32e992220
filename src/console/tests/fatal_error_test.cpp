/*
 * Checks how a program run ends: by a fatal error, by the break key or by an ordinary end. The
 * tests script keys on a headless platform with a fake clock, run the ending step through
 * endStatus or a catch of ProgramEnd, and then read the screen, the clock and the key queues,
 * which outlive the end because it arrives as an exception. A step that shows a report needs its
 * dismissing key scripted beforehand, since the report waits for one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "console/console.h"
#include "console/program_end.h"
#include "console/testing/end_status.h"
#include "console/testing/rig.h"

namespace lexumo {
namespace {

// "<message> in module LEXUMO91 at address XXXX:XXXX", X an upper-case hex digit.
bool isReportLine(const std::string& line, const std::string& message) {
    const std::string lead = message + " in module LEXUMO91 at address ";
    // The address is 4 + 1 + 4 = 9 characters, so the size check also refuses trailing text, and
    // the loop below covers exactly those nine.
    if (line.size() != lead.size() + 9 || line.compare(0, lead.size(), lead) != 0) {
        return false;
    }
    for (std::size_t i = lead.size(); i < line.size(); ++i) {
        const char c = line[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        // The fifth character of the address must be the colon and the other eight must be digits,
        // as in 0040:00C8; lower-case digits fail.
        if (i == lead.size() + 4 ? c != ':' : !hex) {
            return false;
        }
    }
    return true;
}

using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::endStatus;

class FatalError : public testing::OnHeadlessConsole {};

// The cursor stands behind text on row 3, so the report starts on a new row: message on 4, blank
// on 5, prompt on 6, cursor at the start of 7. From the home position the message lands on row 2,
// which the tests below rely on.
TEST_F(FatalError, ReportLayout) {
    console.moveCursor(3, 5);
    console.putText("before");
    platform.typeAt(seconds(1), "k");
    EXPECT_EQ(endStatus([&] { console.reportFatalError("Illegal function call"); }), EXIT_FATAL);
    EXPECT_EQ(row(3), "    before");
    EXPECT_TRUE(isReportLine(row(4), "Illegal function call")) << row(4);
    EXPECT_EQ(row(5), "");
    EXPECT_EQ(row(6), "Hit any key to return to system");
    EXPECT_EQ(console.cursorRow(), 7);
    EXPECT_EQ(console.cursorColumn(), 1);
    EXPECT_EQ(platform.shown(), console.screen());
}

TEST_F(FatalError, AddressNamesTheFileAndLineOfTheFailingStep) {
    // Every call gets its own rig, so both reports start from an empty screen and the message is
    // on row 2 each time. The 8 skips "address " and the 9 takes XXXX:XXXX.
    auto addressOf = [&](CodeLocation where) {
        testing::Rig fresh;
        fresh.platform.typeAt(seconds(1), "k");
        testing::endStatus([&] { fresh.console.reportFatalError("Overflow", where); });
        const std::string message = fresh.row(2);
        return message.substr(message.find("address ") + 8, 9);
    };
    // These two calls must stay on different source lines, because the line number is what tells
    // the two addresses apart.
    CodeLocation here = CodeLocation::current();
    CodeLocation next = CodeLocation::current();
    std::string first = addressOf(here);
    std::string second = addressOf(next);
    char offset[8];
    std::snprintf(offset, sizeof offset, "%04X", static_cast<unsigned>(here.line()));
    EXPECT_EQ(first.substr(5), offset);
    EXPECT_EQ(first.substr(0, 5), second.substr(0, 5));  // same file, same segment
    EXPECT_NE(first, second);
}

TEST_F(FatalError, DefaultLocationIsTheCaller) {
    platform.typeAt(seconds(1), "k");
    // The + 1 stands for the report call on the very next source line. Anything put between the
    // two, even a comment, makes the expected number wrong.
    const unsigned line = CodeLocation::current().line() + 1;
    ASSERT_TRUE(endStatus([&] { console.reportFatalError("Overflow"); })) << "the program did not end";
    char offset[8];
    std::snprintf(offset, sizeof offset, ":%04X", line);
    EXPECT_NE(row(2).find(offset), std::string::npos) << row(2);
}

// Keys typed before the report, and during its short pause, do not end it.
TEST_F(FatalError, WaitsForAFreshKeyAfterAPause) {
    platform.type("ab");
    // The pause moves "a" and "b" into the type-ahead buffer, so the report meets keys that are
    // already queued.
    console.pause(milliseconds(10));
    ASSERT_EQ(console.keysWaiting(), 2u);
    // At 200 ms "c" falls into the report's own pause and is discarded; "d" at 3 s is the first
    // key that counts, hence the elapsed time below.
    platform.typeAt(milliseconds(200), "c");
    platform.typeAt(seconds(3), "d");
    EXPECT_EQ(endStatus([&] { console.reportFatalError("Illegal function call"); }), EXIT_FATAL);
    EXPECT_EQ(platform.elapsed(), seconds(3));
    EXPECT_EQ(console.keysWaiting(), 0u);
    EXPECT_EQ(platform.keysPending(), 0u);
}

// A break here only dismisses the report: the status stays EXIT_FATAL and no *Break* is written.
TEST_F(FatalError, BreakKeyDuringTheReportIsTheKey) {
    platform.typeAt(seconds(2), "\x03");
    EXPECT_EQ(endStatus([&] { console.reportFatalError("Illegal function call"); }), EXIT_FATAL);
    EXPECT_EQ(row(4), "Hit any key to return to system");
    EXPECT_EQ(row(5), "");
}

TEST_F(FatalError, RestoresTheStartUpWidth) {
    console.setTextWidth(40);
    console.setColors(14, 1);
    console.moveCursor(10, 1);
    console.putText("text");
    platform.typeAt(seconds(1), "k");
    // Column 41 lies outside the 40-column width, so the move itself raises the error. Going back
    // to 80 columns clears the screen, which takes the report with it.
    EXPECT_EQ(endStatus([&] { console.moveCursor(1, 41); }), EXIT_FATAL);
    EXPECT_EQ(console.width(), 80);
    EXPECT_EQ(console.foreground(), 7);
    EXPECT_EQ(console.screen(), Screen{});
    EXPECT_EQ(platform.shown(), Screen{});
}

TEST_F(FatalError, TickerIsSilentDuringTheReport) {
    int ticks = 0;
    // The ticker would come due during the ten seconds of waiting; the checkEvents call afterwards
    // shows that no tick was saved up either.
    console.startTicker(1, [&] { ++ticks; });
    platform.typeAt(seconds(10), "k");
    ASSERT_TRUE(endStatus([&] { console.reportFatalError("Illegal function call"); })) << "the program did not end";
    console.checkEvents();
    EXPECT_EQ(ticks, 0);
}

TEST_F(FatalError, BreakKeyEndsTheProgramWithItsOwnStatus) {
    console.moveCursor(10, 5);
    console.putText("AB");
    platform.typeAt(seconds(1), "\x03");
    platform.typeAt(seconds(2), "k");
    // "AB" from column 5 leaves off at column 7, where waitKey puts the cursor, so *Break* follows
    // directly. The prompt comes on the next row without a blank one, and "k" dismisses it.
    EXPECT_EQ(endStatus([&] { waitKey(console, 10, 7); }), EXIT_BREAK);
    EXPECT_EQ(row(10), "    AB*Break*");
    EXPECT_EQ(row(11), "Hit any key to return to system");
    EXPECT_EQ(console.cursorRow(), 12);
}

// The screen goes when the terminal is handed back; the reason stays, in
// the line the program leaves on standard error. A break and an ordinary
// end leave none.
TEST_F(FatalError, LeavesItsReasonForTheLineAfterTheTerminal) {
    const auto reasonOf = [&](const std::function<void()>& step) {
        // The clock runs on from one step to the next, so the dismissing key is set relative to
        // the present time.
        platform.typeAt(platform.elapsed() + seconds(1), "k");
        try {
            step();
        } catch (const ProgramEnd& end) {
            return end.reason;
        }
        // Both returns of the lambda must deduce the same type, hence the explicit std::string.
        return std::string("the program did not end");
    };
    EXPECT_EQ(reasonOf([&] { console.reportFatalError("Illegal function call"); }), "Illegal function call");
    EXPECT_EQ(reasonOf([&] {
                  console.reportFatalError("Disk full", CodeLocation::current(),
                                           "LEXUMO91.DAT: No space left on device");
              }),
              "Disk full: LEXUMO91.DAT: No space left on device");
    EXPECT_EQ(reasonOf([&] { console.moveCursor(26, 1); }), "Illegal function call");
    // The break comes 10 ms from now, ahead of the "k" that reasonOf adds at one second, so it is
    // what waitKey meets first.
    platform.typeAt(platform.elapsed() + milliseconds(10), "\x03");
    EXPECT_EQ(reasonOf([&] { waitKey(console, 1, 1); }), "");
    EXPECT_EQ(reasonOf([&] { console.endProgram(); }), "");
}

TEST_F(FatalError, EndProgramExitsCleanly) {
    console.moveCursor(10, 1);
    console.putText("kept");
    EXPECT_EQ(endStatus([&] { console.endProgram(); }), 0);
    EXPECT_EQ(row(10), "kept");  // already in the start-up width
    EXPECT_EQ(platform.shown(), console.screen());

    // Now the width differs from the start-up one, so ending the program restores it and clears
    // the screen, unlike the first half of the test.
    console.setTextWidth(40);
    console.putText("gone");
    EXPECT_EQ(endStatus([&] { console.endProgram(); }), 0);
    EXPECT_EQ(console.width(), 80);
    EXPECT_EQ(console.screen(), Screen{});
    EXPECT_EQ(platform.shown(), Screen{});
    EXPECT_EQ(platform.elapsed(), Duration::zero());  // no key wait
}

}  // namespace
}  // namespace lexumo
