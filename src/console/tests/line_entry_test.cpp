/*
 * Checks line entry in two layers. The free functions readTextItem and readNumberItem are run over
 * tables of finished lines and must accept, refuse or report overflow. The fixture tests then type
 * keys into readLine and readNumber on the headless console and check the returned value together
 * with the echo, the wrapping, the scrolling and the cursor. A refused line makes the console
 * print its message and ask again, so those tests type a second, acceptable line.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless.h"
#include "console/line_entry.h"
#include "console/program_end.h"
#include "console/testing/end_status.h"
#include "console/testing/rig.h"

namespace lexumo {
namespace {

using std::chrono::seconds;

TEST(TextItem, Grammar) {
    struct Case {
        const char* line;
        ItemResult result;
        const char* item;
    };
    // Without quotes the outer blanks go and a comma refuses the line; a quote further in is an
    // ordinary character. An opening quote keeps blanks and commas, and the closing one may be
    // missing, in which case trailing blanks stay as well. After a closing quote only blanks may
    // follow.
    const Case cases[] = {
        {"", ItemResult::Ok, ""},
        {"   ", ItemResult::Ok, ""},
        {"abc", ItemResult::Ok, "abc"},
        {"  \t abc", ItemResult::Ok, "abc"},
        {"abc   ", ItemResult::Ok, "abc"},
        {"a b  c ", ItemResult::Ok, "a b  c"},
        {"ab\"c", ItemResult::Ok, "ab\"c"},
        {"ab,c", ItemResult::Redo, ""},
        {"ab,", ItemResult::Redo, ""},
        {",ab", ItemResult::Redo, ""},
        {"\"ab,c\"", ItemResult::Ok, "ab,c"},
        {"  \"ab,c\"   ", ItemResult::Ok, "ab,c"},
        {"\" a b \"", ItemResult::Ok, " a b "},
        {"\"\"", ItemResult::Ok, ""},
        {"\"ab", ItemResult::Ok, "ab"},
        {"\"ab,c  ", ItemResult::Ok, "ab,c  "},
        {"\"ab\"c", ItemResult::Redo, ""},
        {"\"ab\",c", ItemResult::Redo, ""},
        {"\"ab\" \"c\"", ItemResult::Redo, ""},
    };
    for (const Case& c : cases) {
        // Starts as something no case expects, so a result of "" must really have been written.
        std::string item = "unset";
        EXPECT_EQ(readTextItem(c.line, item), c.result) << '[' << c.line << ']';
        // After a refusal the item is not looked at; only the result counts.
        if (c.result == ItemResult::Ok) {
            EXPECT_EQ(item, c.item) << '[' << c.line << ']';
        }
    }
}

TEST(NumberItem, Grammar) {
    struct Case {
        const char* line;
        ItemResult result;
        float value;
    };
    // A blank line counts as 0. D works like E as the exponent letter. At least one digit must
    // stand before or after the point, the exponent needs digits of its own and takes no point,
    // and anything left over refuses the line, so "5." is accepted but "1E3.5" is not.
    const Case cases[] = {
        {"", ItemResult::Ok, 0.0f},
        {"  \t ", ItemResult::Ok, 0.0f},
        {"42", ItemResult::Ok, 42.0f},
        {"  42  ", ItemResult::Ok, 42.0f},
        {"\t-7", ItemResult::Ok, -7.0f},
        {"+3", ItemResult::Ok, 3.0f},
        {"-0", ItemResult::Ok, 0.0f},
        {"007", ItemResult::Ok, 7.0f},
        {"12.5", ItemResult::Ok, 12.5f},
        {".5", ItemResult::Ok, 0.5f},
        {"-.25", ItemResult::Ok, -0.25f},
        {"5.", ItemResult::Ok, 5.0f},
        {"0.1", ItemResult::Ok, 0.1f},
        {"1E3", ItemResult::Ok, 1000.0f},
        {"1e3", ItemResult::Ok, 1000.0f},
        {"1D3", ItemResult::Ok, 1000.0f},
        {"1d3", ItemResult::Ok, 1000.0f},
        {"1E+2", ItemResult::Ok, 100.0f},
        {"2.5E-2", ItemResult::Ok, 0.025f},
        {"-1.5D+1", ItemResult::Ok, -15.0f},
        {".5e1", ItemResult::Ok, 5.0f},
        {"12abc", ItemResult::Redo, 0.0f},
        {"abc", ItemResult::Redo, 0.0f},
        {"1 2", ItemResult::Redo, 0.0f},
        {"1,2", ItemResult::Redo, 0.0f},
        {"1,", ItemResult::Redo, 0.0f},
        {"\"12\"", ItemResult::Redo, 0.0f},
        {"-", ItemResult::Redo, 0.0f},
        {".", ItemResult::Redo, 0.0f},
        {"+.", ItemResult::Redo, 0.0f},
        {"E5", ItemResult::Redo, 0.0f},
        {"1E", ItemResult::Redo, 0.0f},
        {"1E+", ItemResult::Redo, 0.0f},
        {"1.2.3", ItemResult::Redo, 0.0f},
        {"--1", ItemResult::Redo, 0.0f},
        {"1F3", ItemResult::Redo, 0.0f},
        {"1E3.5", ItemResult::Redo, 0.0f},
    };
    for (const Case& c : cases) {
        float value = -1.0f;
        EXPECT_EQ(readNumberItem(c.line, value), c.result) << '[' << c.line << ']';
        if (c.result == ItemResult::Ok) {
            // -0 and 0 compare equal, so this check does not see the sign of a zero; the signbit
            // check in the next test does.
            EXPECT_EQ(value, c.value) << '[' << c.line << ']';
        }
    }
}

// The limits of single precision, and conversions where a detour through
// double precision would round twice.
TEST(NumberItem, RangeAndRounding) {
    constexpr float largest = std::numeric_limits<float>::max();
    // The smallest positive float is about 1.4E-45. 1E-45 is more than half of it and rounds up to
    // it, while 1E-46 is less than half and becomes 0.
    constexpr float smallest = std::numeric_limits<float>::denorm_min();
    struct Case {
        const char* line;
        ItemResult result;
        float value;
    };
    // Too large is an overflow, but too small is simply 0. The value decides and not the exponent:
    // 0.0001E43 is 1E39 and overflows, while 0E99999 is 0. 16777217 lies halfway between two
    // floats and goes to the even one, 16777216. With a tiny tail it is above halfway and must
    // give 16777218; a double would lose the tail first and then round down.
    const Case cases[] = {
        {"3.4028235E38", ItemResult::Ok, largest},
        {"-3.4028235E38", ItemResult::Ok, -largest},
        {"340282356779733661637539395458142568447", ItemResult::Ok, largest},
        {"340282356779733661637539395458142568448", ItemResult::Overflow, 0.0f},  // halfway to 2^128
        {"3.4028236E38", ItemResult::Overflow, 0.0f},
        {"1E39", ItemResult::Overflow, 0.0f},
        {"-1E39", ItemResult::Overflow, 0.0f},
        {"1D39", ItemResult::Overflow, 0.0f},
        {"0.0001E43", ItemResult::Overflow, 0.0f},
        {"1E99999999999999999999", ItemResult::Overflow, 0.0f},
        {"1000000000000000000000000000000000000000", ItemResult::Overflow, 0.0f},
        {"1E-45", ItemResult::Ok, smallest},
        {"1E-46", ItemResult::Ok, 0.0f},
        {"-1E-50", ItemResult::Ok, 0.0f},
        {"1000E-50", ItemResult::Ok, 0.0f},
        {"1E-99999999999", ItemResult::Ok, 0.0f},
        {"0E99999", ItemResult::Ok, 0.0f},
        {"0.000000000000000000000000000000000000000000001", ItemResult::Ok, smallest},
        {"123456789012345678901234567890", ItemResult::Ok, 1.23456789012345678901234567890e29f},
        {"16777217", ItemResult::Ok, 16777216.0f},
        {"16777219", ItemResult::Ok, 16777220.0f},
        {"16777217.000000000000000000001", ItemResult::Ok, 16777218.0f},
        {"1.000000059604644775390625000001", ItemResult::Ok, 1.00000011920928955078125f},
        {"0.99999997", ItemResult::Ok, 0.99999994f},
    };
    for (const Case& c : cases) {
        float value = -1.0f;
        EXPECT_EQ(readNumberItem(c.line, value), c.result) << c.line;
        if (c.result == ItemResult::Ok) {
            EXPECT_EQ(value, c.value) << c.line;
            // A negative number too small for a float, such as -1E-50, has to come out as plain 0
            // without a sign.
            EXPECT_FALSE(value == 0.0f && std::signbit(value)) << c.line;
        }
    }
}

TEST(NumberItem, LongDigitStrings) {
    float value = -1.0f;
    // 255 characters is the longest line that readLine accepts, so digit strings of this length
    // can really be typed.
    EXPECT_EQ(readNumberItem(std::string(255, '1'), value), ItemResult::Overflow);
    EXPECT_EQ(readNumberItem("0." + std::string(250, '0') + "1", value), ItemResult::Ok);
    EXPECT_EQ(value, 0.0f);
    // Leading zeros add length but no size: 202 digits, yet the value is 25.
    EXPECT_EQ(readNumberItem(std::string(200, '0') + "25", value), ItemResult::Ok);
    EXPECT_EQ(value, 25.0f);
    // The last digit is far below the precision of a float and must neither overflow nor change
    // the 1.
    EXPECT_EQ(readNumberItem("1." + std::string(200, '0') + "1", value), ItemResult::Ok);
    EXPECT_EQ(value, 1.0f);
    // 39 digits can still fit, as 3E38 is below the largest float of about 3.4E38.
    EXPECT_EQ(readNumberItem("3" + std::string(38, '0'), value), ItemResult::Ok);
    EXPECT_EQ(value, 3e38f);
}

// Line entry on the headless twin.
class LineEntry : public testing::OnHeadlessConsole {
protected:
    // Keys that arrive one second apart.
    void typeLater(std::initializer_list<std::string> keys) {
        // Counts from the present time, so with the clock at 0 the keys arrive at 1 s, 2 s and so
        // on, and each one needs a wait of its own.
        Duration at = platform.elapsed();
        for (const std::string& key : keys) platform.typeAt(at += seconds(1), key);
    }
};

TEST_F(LineEntry, PromptEchoAndLineEnd) {
    console.moveCursor(3, 5);
    platform.type("Bob\r");
    EXPECT_EQ(console.readLine("Name"), "Bob");
    // The console adds "? " to the prompt, and the entry starts at the column where the cursor
    // stood.
    EXPECT_EQ(row(3), "    Name? Bob");
    expectCursor(4, 1);
    EXPECT_EQ(console.keysWaiting(), 0u);
}

TEST_F(LineEntry, EchoIsInTheCurrentColours) {
    console.setColors(30, 9);
    platform.type("xy\r");
    console.readLine("");
    // Foreground 30 is 16 + 14: the cell stores 14 and sets its flag. Background 9 is stored as 1,
    // its lowest three bits. With an empty prompt "? " fills columns 1 and 2, so the first echoed
    // character is in column 3.
    const Cell echoed{'x', 14, 1, true};
    EXPECT_EQ(console.screen().at(1, 3), echoed);
    EXPECT_EQ(console.screen().at(1, 4).fg, 14);
    EXPECT_EQ(console.screen().at(1, 1).fg, 14);
}

TEST_F(LineEntry, KeysComeFromTheTypeAheadBufferFirst) {
    platform.type("hi\rlater");
    console.idle();
    // Enter is queued like any other key, which makes 2 + 1 + 5 = 8. readLine takes the first
    // three and leaves "later" for whoever reads next.
    EXPECT_EQ(console.keysWaiting(), 8u);
    EXPECT_EQ(console.readLine("?"), "hi");
    EXPECT_EQ(console.keysWaiting(), 5u);
    EXPECT_EQ(console.pollKey(), "l");
}

TEST_F(LineEntry, TerminalCursorShowsOnlyWhileTheLineIsRead) {
    // The keys come late so that the entry has to wait and the platform is shown the screen while
    // the line is being read.
    typeLater({"a", "\r"});
    console.readLine("");
    EXPECT_TRUE(platform.cursorShown());
    // The cursor state changes only when the platform is shown the screen again, which the pause
    // brings about.
    console.pause(seconds(1));
    EXPECT_FALSE(platform.cursorShown());
}

TEST_F(LineEntry, RefusalRepeatsTheRequestAfterRedoFromStart) {
    console.putLine("Players");
    // The comma refuses the first line; the same text in quotes passes and comes back without
    // them.
    platform.type("ab,c\r\"ab,c\"\r");
    EXPECT_EQ(console.readLine("Initials"), "ab,c");
    EXPECT_EQ(row(1), "Players");
    EXPECT_EQ(row(2), "Initials? ab,c");
    EXPECT_EQ(row(3), "");
    EXPECT_EQ(row(4), "Redo from start");
    EXPECT_EQ(row(5), "Initials? \"ab,c\"");
    expectCursor(6, 1);
}

TEST_F(LineEntry, NumberRefusalAndEmptyAnswer) {
    platform.type("12abc\r\r");
    EXPECT_EQ(console.readNumber("Points"), 0.0f);
    EXPECT_EQ(row(1), "Points? 12abc");
    EXPECT_EQ(row(3), "Redo from start");
    // The row text comes without trailing blanks, so the space after the question mark is missing
    // here. The empty second answer is what returns 0.
    EXPECT_EQ(row(4), "Points?");
    expectCursor(5, 1);
}

// An overflow is refused too, with its own message on the row before "Redo from start".
TEST_F(LineEntry, OverflowComesBeforeTheRefusal) {
    platform.type("1E39\r-2.5\r");
    EXPECT_EQ(console.readNumber("Points"), -2.5f);
    EXPECT_EQ(row(1), "Points? 1E39");
    EXPECT_EQ(row(2), "");
    EXPECT_EQ(row(3), "Overflow");
    EXPECT_EQ(row(4), "Redo from start");
    EXPECT_EQ(row(5), "Points? -2.5");
    expectCursor(6, 1);
}

TEST_F(LineEntry, AtMost255CharactersAndTheBellForMore) {
    // The 256th "a" and the "b" are the two characters too many; each rings the bell and is
    // dropped, but Enter still ends the line.
    platform.type(std::string(256, 'a') + "b\r");
    EXPECT_EQ(console.readLine(""), std::string(255, 'a'));
    EXPECT_EQ(platform.bells(), 2);
    EXPECT_EQ(row(1), "? " + std::string(78, 'a'));
    // Row 1 holds 78 characters after "? ", rows 2 and 3 hold 80 each, and 255 - 238 leaves 17.
    EXPECT_EQ(row(4), std::string(17, 'a'));
    expectCursor(5, 1);
}

TEST_F(LineEntry, BackspaceTakesBackCharactersButNotThePrompt) {
    platform.type("abc\x08\x08" "d\r");
    EXPECT_EQ(console.readLine("Q"), "ad");
    EXPECT_EQ(row(1), "Q? ad");
    // Backspace on an empty entry does nothing, both at the start and after "x" has been taken
    // back, so the prompt stays whole.
    platform.type("\x08\x08x\x08\x08y\r");
    EXPECT_EQ(console.readLine("Q"), "y");
    EXPECT_EQ(row(2), "Q? y");
}

TEST_F(LineEntry, ControlCharactersAndExtendedKeysAreIgnored) {
    platform.type("a\x1b\t\x01");
    // The explicit length keeps the leading zero byte. The second bytes are 59 and 72, the codes
    // of F1 and cursor up.
    platform.typeKey(std::string("\0;", 2));
    platform.typeKey(std::string("\0H", 2));
    platform.type("b\r");
    EXPECT_EQ(console.readLine(""), "ab");
    EXPECT_EQ(row(1), "? ab");
    // Ignored keys make no sound; the bell is for a full line.
    EXPECT_EQ(platform.bells(), 0);
}

TEST_F(LineEntry, LongEntryWrapsAtTheRowEdge) {
    console.setTextWidth(40);
    // "? " and 38 characters fill the 40 columns exactly, so "b" is the first to go to the next
    // row.
    platform.type(std::string(38, 'a') + "bc\r");
    EXPECT_EQ(console.readLine(""), std::string(38, 'a') + "bc");
    EXPECT_EQ(row(1), "? " + std::string(38, 'a'));
    EXPECT_EQ(row(2), "bc");
    expectCursor(3, 1);
}

TEST_F(LineEntry, BackspaceCrossesAWrappedRowEdge) {
    console.setTextWidth(40);
    platform.type(std::string(37, 'a') + "bz\x08");
    // Queues the 40 keys, and the loop below removes all but the last, the backspace. The entry
    // therefore starts with a backspace on an empty line, which must have no effect.
    console.idle();
    while (console.keysWaiting() > 1) console.pollKey();
    // "b" takes column 40 and "z" wraps to row 2. The two backspaces remove both, the second one
    // across the row edge, so "Q" lands in column 40.
    platform.type(std::string(37, 'a') + "bz\x08\x08Q\r");
    EXPECT_EQ(console.readLine(""), std::string(37, 'a') + "Q");
    EXPECT_EQ(row(1), "? " + std::string(37, 'a') + "Q");
    EXPECT_EQ(row(2), "");
    // The row is full again, but Enter moves down only one row: the full row does not add a line
    // of its own.
    expectCursor(2, 1);
}

TEST_F(LineEntry, EntryOnRow24ScrollsTheWindow) {
    console.setTextWidth(40);
    console.moveCursor(1, 1);
    console.putText("top");
    console.moveCursor(25, 1);
    console.putText("row 25");
    console.moveCursor(24, 1);
    // "B" is a literal of its own because \x08B would be read as a single hex escape. The three
    // backspaces empty the wrapped row before "B" is typed.
    platform.type(std::string(38, 'a') + "bcd\x08\x08\x08" "B\r");
    EXPECT_EQ(console.readLine(""), std::string(38, 'a') + "B");
    // The 39th character scrolled once, Enter once more.
    EXPECT_EQ(row(22), "? " + std::string(38, 'a'));
    EXPECT_EQ(row(23), "B");
    EXPECT_EQ(row(24), "");
    // Only rows 1 to 24 scroll, so row 25 stays, while "top" has moved off the screen.
    EXPECT_EQ(row(25), "row 25");
    EXPECT_EQ(row(1), "");
    expectCursor(24, 1);
}

TEST_F(LineEntry, BackspaceAfterAScrollErasesTheRowAbove) {
    console.setTextWidth(40);
    console.moveCursor(24, 1);
    // "z" scrolls the first part up to row 23, so the second backspace has to erase "b" there and
    // not on row 24, where the entry began.
    platform.type(std::string(37, 'a') + "bz\x08\x08" "Q\r");
    EXPECT_EQ(console.readLine(""), std::string(37, 'a') + "Q");
    EXPECT_EQ(row(22), "");
    EXPECT_EQ(row(23), "? " + std::string(37, 'a') + "Q");
    EXPECT_EQ(row(24), "");
    // Enter steps from row 23 to the free row 24, so there is no second scroll and row 22 stays
    // empty.
    expectCursor(24, 1);
}

TEST_F(LineEntry, BreakKeyEndsTheProgramAtTheCursor) {
    // The break drops the entry, and "k" then dismisses the prompt that follows it.
    typeLater({"a", "b", "\x03", "k"});
    EXPECT_EQ(testing::endStatus([&] { console.readLine("Name"); }), EXIT_BREAK) << "the entry went on";
    EXPECT_EQ(row(1), "Name? ab*Break*");
    EXPECT_EQ(row(2), "Hit any key to return to system");
    EXPECT_EQ(platform.keysPending(), 0u);
}

// Notes what kind of line each wait shows.
class LineKindPlatform : public HeadlessPlatform {
public:
    void wait(const View& view, std::optional<Instant> deadline, std::vector<std::string>& keys) override {
        // Noted before the base class waits, so the kind is kept even when that wait throws.
        kinds.push_back(view.line);
        HeadlessPlatform::wait(view, deadline, keys);
    }
    // One entry per wait, in order; back() is the kind the platform was shown last.
    std::vector<LineKind> kinds;
};

// A front end with a keyboard on the screen brings up letters for a text
// and digits for a number, and none outside line entry.
TEST(LineKind, EachEntrySaysWhatItReads) {
    // RigOn puts the recording platform under the console in place of the plain headless one.
    testing::RigOn<LineKindPlatform> rig;
    rig.platform.type("ab\r");
    rig.console.readLine("NAME");
    EXPECT_EQ(rig.platform.kinds.back(), LineKind::text);
    rig.platform.type("12\r");
    rig.console.readNumber("POINTS");
    EXPECT_EQ(rig.platform.kinds.back(), LineKind::number);
    // Emptied so that an entry found below can only come from the pause; the ASSERT also keeps
    // back() from being called on an empty vector.
    rig.platform.kinds.clear();
    rig.console.pause(std::chrono::milliseconds(10));
    ASSERT_FALSE(rig.platform.kinds.empty());
    EXPECT_EQ(rig.platform.kinds.back(), LineKind::none);
}

}  // namespace
}  // namespace lexumo
