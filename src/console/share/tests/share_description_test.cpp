/*
 * Tests the text that tells a viewer's page what the screen means, beside the picture itself.
 * Helpers build snapshots of a round and of a plain text screen, and descriptionPart is asked what
 * to send for one snapshot given the one shown before. An empty result means that nothing needs
 * sending, "|s:" carries only a new star count, and "|d:" carries the whole description as JSON.
 * The last test covers screenLines, which draws the plain lines out of a screen.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "console/share/share_description.h"
#include "console/share/share_frame.h"

namespace lexumo {
namespace {

using namespace std::chrono_literals;

// Not the clock's zero point, so an elapsed time wrongly counted from there would be 100 seconds
// off and show up.
const Instant START = Instant{} + 100s;

// Two of these snapshots differ only in their stars, which lets a test tell a star update from a
// change of meaning.
ShareSnapshot roundSnapshot(int stars) {
    ShareSnapshot snapshot;
    snapshot.screen.width = NARROW_COLUMNS;
    ScreenDescription meaning;
    meaning.kind = ScreenKind::Round;
    meaning.round = 2;
    meaning.faces = {"Qu", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O"};
    meaning.clock = DescribedClock{stars, START, 5987ms};
    meaning.players = {{"AB ", 12.5f}, {"C  ", -3.0f}};
    snapshot.description = meaning;
    return snapshot;
}

// Writes the bytes from column 1 of row 3 and leaves the rest of the screen as it was made. The
// default description is that of a text screen, so its lines come from the cells.
ShareSnapshot textSnapshot(const std::string& row3) {
    ShareSnapshot snapshot;
    snapshot.screen.width = NARROW_COLUMNS;
    for (std::size_t i = 0; i < row3.size(); ++i) {
        snapshot.screen.at(3, static_cast<int>(i) + 1).ch = static_cast<unsigned char>(row3[i]);
    }
    snapshot.description = ScreenDescription{};
    return snapshot;
}

// The elapsed time of 20250 is the 20250 ms that the tests add to START. Scores are sent as text
// without needless decimals: 12.5 stays and -3.0 becomes "-3".
const std::string ROUND_TWO =
    "|d:{\"kind\":\"round\",\"round\":2,\"faces\":[\"Qu\",\"A\",\"B\",\"C\",\"D\",\"E\",\"F\",\"G\",\"H\",\"I\","
    "\"J\",\"K\",\"L\",\"M\",\"N\",\"O\"],\"clock\":{\"stars\":3,\"elapsed\":20250,\"interval\":5987},"
    "\"players\":[[\"AB \",\"12.5\"],[\"C  \",\"-3\"]],\"prompt\":\"\"}";

// What a viewer is sent of the meaning, given what it was sent before.
TEST(DescriptionPart, SendsTheWholeMeaningOnceThenOnlyTheStars) {
    const ShareSnapshot three = roundSnapshot(3);
    const ShareSnapshot four = roundSnapshot(4);
    ShareSnapshot otherKind = roundSnapshot(4);
    otherKind.description->kind = ScreenKind::TimeUp;
    // Has no description at all, unlike a text screen, whose description is there but has default
    // values.
    ShareSnapshot unknown;
    struct Case {
        const char* what;
        const ShareSnapshot& now;
        const ShareSnapshot* shown;
        std::string part;
    } cases[] = {
        {"a new viewer", three, nullptr, ROUND_TWO},
        {"a star", four, &three, "|s:4"},
        {"nothing new", four, &four, ""},
        {"another screen", otherKind, &four, "|d:{\"kind\":\"timeup\""},
        {"a viewer of a screen without meaning", three, &unknown, ROUND_TWO},
        {"no meaning", unknown, nullptr, ""},
    };
    for (const Case& c : cases) {
        // Only the start is compared, so a case may give just the beginning of a long part. An
        // empty expectation would match any text that way, hence the second check on emptiness.
        EXPECT_EQ(descriptionPart(c.now, c.shown, START + 20250ms).substr(0, c.part.size()), c.part) << c.what;
        EXPECT_EQ(descriptionPart(c.now, c.shown, START + 20250ms).empty(), c.part.empty()) << c.what;
    }
}

// Text screens carry their rows as text, and are sent again when it changes.
TEST(DescriptionPart, TextScreensCarryTheirLines) {
    // The 0xB1 bytes are frame characters: they are dropped, and the double space inside the text
    // shrinks to one.
    const ShareSnapshot before = textSnapshot("\xB1 \xB1  HOW  MANY?  \xB1");
    ShareSnapshot after = textSnapshot("\xB1 \xB1  HOW  MANY? 3");
    ShareSnapshot recoloured = before;
    recoloured.screen.at(3, 8).fg = 14;
    EXPECT_EQ(descriptionPart(before, nullptr, START),
              "|d:{\"kind\":\"text\",\"round\":0,\"players\":[],\"prompt\":\"\",\"lines\":[\"HOW MANY?\"]}");
    EXPECT_NE(descriptionPart(after, &before, START).find("\"lines\":[\"HOW MANY? 3\"]"), std::string::npos);
    // A new colour changes the picture but not the text, so the description is not sent again.
    EXPECT_EQ(descriptionPart(recoloured, &before, START), "");
}

// Initials are whatever was typed: they reach the page as JSON text, with
// no "|" to split the event and no line end to end it.
TEST(DescriptionPart, TypedTextIsEscaped) {
    ShareSnapshot snapshot = roundSnapshot(0);
    snapshot.description->players = {{"|\"\\", 0.0f}, {"\x82\x01 ", 0.0f}};
    snapshot.description->prompt = "ONE\nTWO";
    const std::string part = descriptionPart(snapshot, nullptr, START);
    EXPECT_NE(part.find("\"players\":[[\"\\u007c\\\"\\\\\",\"0\"],[\"\xC3\xA9\\u0001 \",\"0\"]]"), std::string::npos)
        << part;
    EXPECT_NE(part.find("\"prompt\":\"ONE\\u000aTWO\""), std::string::npos) << part;
    // The search starts at 1 because the part itself opens with "|".
    EXPECT_EQ(part.find('|', 1), std::string::npos);
    EXPECT_EQ(part.find('\n'), std::string::npos);
}

TEST(ScreenLines, FramesAndBlanksAreNotText) {
    Screen screen;
    screen.width = NARROW_COLUMNS;
    // The title is framed on both sides in row 12, while row 2 holds frame characters only and
    // must give no line.
    const std::string title = "\xB1 \xB1   LEXUMO   \xB1 \xB1";
    for (std::size_t i = 0; i < title.size(); ++i) {
        screen.at(12, static_cast<int>(i) + 7).ch = static_cast<unsigned char>(title[i]);
        screen.at(2, static_cast<int>(i) + 7).ch = 0xB1;
    }
    // A single character above 127 is text and not frame. It comes back as the raw screen byte, so
    // the change to UTF-8 is not made in screenLines.
    screen.at(20, 1).ch = 0x82;
    EXPECT_EQ(screenLines(screen), (std::vector<std::string>{"LEXUMO", "\x82"}));
}

}  // namespace
}  // namespace lexumo
