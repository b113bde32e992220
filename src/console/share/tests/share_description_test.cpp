/*
 * Compares snapshots of what the console shows and checks the text that descriptionPart makes of
 * the difference. Two builders make the snapshots, one of a running round and one of a score
 * entry; each case pairs what is shown now with what the viewer was last sent, or null for a new
 * viewer. The result is the whole meaning (d), a star count (s), the typed line (e), or nothing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "console/share/share_description.h"
#include "console/share/share_frame.h"

namespace lexumo {
namespace {

using namespace std::chrono_literals;

// The clock's start; a part taken at START + 20250ms must therefore report an elapsed time of
// 20250.
const Instant START = Instant{} + 100s;

// Snapshots that differ in the star count alone must give the short star part, so nothing else
// here may vary between calls.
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

// An empty entry is a line waiting for its first key, while nullopt means that no line is being
// typed. The two must stay distinct, because going from one to the other sends the whole meaning
// again.
ShareSnapshot scoresSnapshot(std::optional<std::string> entry) {
    ShareSnapshot snapshot;
    snapshot.screen.width = WIDE_COLUMNS;
    ScreenDescription meaning;
    meaning.kind = ScreenKind::ScoreEntry;
    meaning.player = "AB";
    meaning.rules = {"REMEMBER:"};
    meaning.entry = std::move(entry);
    snapshot.description = meaning;
    return snapshot;
}

// What roundSnapshot(3) must give 20250 ms after START, to the character. Names keep their
// padding, and scores are strings without needless decimals: 12.5f gives "12.5" and -3.0f gives
// "-3".
const std::string ROUND_TWO =
    "|d:{\"kind\":\"round\",\"round\":2,\"faces\":[\"Qu\",\"A\",\"B\",\"C\",\"D\",\"E\",\"F\",\"G\",\"H\",\"I\","
    "\"J\",\"K\",\"L\",\"M\",\"N\",\"O\"],\"clock\":{\"stars\":3,\"elapsed\":20250,\"interval\":5987},"
    "\"players\":[[\"AB \",\"12.5\"],[\"C  \",\"-3\"]],\"prompt\":\"\"}";

// What a viewer is sent of the meaning, given what it was sent before: the
// whole of it once, then a star or the typed line alone.
TEST(DescriptionPart, SendsTheWholeMeaningOnceThenOnlyWhatMoved) {
    const ShareSnapshot three = roundSnapshot(3);
    const ShareSnapshot four = roundSnapshot(4);
    ShareSnapshot otherKind = roundSnapshot(4);
    otherKind.description->kind = ScreenKind::TimeUp;
    ShareSnapshot unknown;
    const ShareSnapshot asked = scoresSnapshot("");
    const ShareSnapshot typed = scoresSnapshot("1|");
    const ShareSnapshot entered = scoresSnapshot(std::nullopt);
    ShareSnapshot nextPlayer = scoresSnapshot("");
    nextPlayer.description->player = "C";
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
        {"the points asked", asked, nullptr, "|d:{\"kind\":\"scores\""},
        {"a key typed", typed, &asked, "|e:\"1\\u007c\""},
        {"the line entered", entered, &typed, "|d:{\"kind\":\"scores\""},
        {"the next player asked", nextPlayer, &asked, "|d:{\"kind\":\"scores\""},
    };
    for (const Case& c : cases) {
        const std::string part = descriptionPart(c.now, c.shown, START + 20250ms);
        // Expected parts that begin with "|d:" are compared by their opening characters alone,
        // except ROUND_TWO, which is compared whole, as are the short parts and the empty one.
        const bool headOnly = c.part.rfind("|d:", 0) == 0 && c.part != ROUND_TWO;  // the rest as in the JSON's test
        EXPECT_EQ(headOnly ? part.substr(0, c.part.size()) : part, c.part) << c.what;
    }
}

// Text screens are sent again when their text changes, not their colours.
TEST(DescriptionPart, TextScreensAreSentAgainWhenTheirLinesChange) {
    ShareSnapshot before;
    before.description = ScreenDescription{};
    before.description->lines = {"HOW MANY?"};
    ShareSnapshot after = before;
    after.description->lines = {"HOW MANY? 3"};
    ShareSnapshot recoloured = before;
    // A new colour leaves the lines of the description as they were, so this viewer must be sent
    // nothing.
    recoloured.screen.at(3, 8).fg = 14;
    EXPECT_NE(descriptionPart(after, &before, START).find("\"lines\":[\"HOW MANY? 3\"]"), std::string::npos);
    EXPECT_EQ(descriptionPart(recoloured, &before, START), "");
}

}  // namespace
}  // namespace lexumo
