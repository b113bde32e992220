/*
 * Checks the JSON written for a described screen, the escaping of its strings, and the picking of
 * text lines out of a screen's cells. The first test compares whole strings, so field order and
 * number format are fixed along with the values. The current time is passed in as an offset from a
 * constant, so no result depends on a real clock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "console/description_text.h"

namespace lexumo {
namespace {

using namespace std::chrono_literals;

// Far enough from the clock's zero that START - 1s, used below, is still a positive time.
const Instant START = Instant{} + 100s;

// Every field, as the scores of round 2 would have them, and each kind's name.
TEST(DescriptionJson, WritesEachFieldThatHoldsSomething) {
    ScreenDescription meaning;
    meaning.kind = ScreenKind::ScoreEntry;
    meaning.round = 2;
    meaning.faces = {"Qu", "A"};
    meaning.clock = DescribedClock{3, START, 5987ms};
    meaning.players = {{"AB ", 12.5f}, {"C  ", -3.0f}};
    meaning.prompt = "WHAT IS AB 's SCORE THIS ROUND";
    meaning.player = "AB";
    meaning.entry = "1";
    meaning.rules = {"REMEMBER:"};
    meaning.message = "Overflow";
    meaning.lines = {"HI"};
    // The time given is 20250 ms after the clock's start, which becomes "elapsed", while 5987 ms
    // passes through as "interval". Scores are written as strings, -3.0f without a decimal point,
    // and the initials keep their trailing blanks.
    EXPECT_EQ(descriptionJson(meaning, START + 20250ms),
              "{\"kind\":\"scores\",\"round\":2,\"faces\":[\"Qu\",\"A\"],"
              "\"clock\":{\"stars\":3,\"elapsed\":20250,\"interval\":5987},"
              "\"players\":[[\"AB \",\"12.5\"],[\"C  \",\"-3\"]],\"prompt\":\"WHAT IS AB 's SCORE THIS ROUND\","
              "\"player\":\"AB\",\"entry\":\"1\",\"rules\":[\"REMEMBER:\"],\"message\":\"Overflow\","
              "\"lines\":[\"HI\"]}");
    // An empty description still writes these four fields, while the optional ones are left out.
    EXPECT_EQ(descriptionJson(ScreenDescription{}, START), "{\"kind\":\"text\",\"round\":0,\"players\":[],\"prompt\":\"\"}");
    meaning = ScreenDescription{};
    // An entry that is set but empty must still be written, unlike one never set.
    meaning.entry = "";
    EXPECT_NE(descriptionJson(meaning, START).find(",\"entry\":\"\""), std::string::npos);
    const std::vector<std::pair<ScreenKind, std::string>> kinds = {
        {ScreenKind::Text, "text"},         {ScreenKind::Title, "title"},         {ScreenKind::Count, "count"},
        {ScreenKind::Initials, "initials"}, {ScreenKind::GetReady, "getready"},   {ScreenKind::Round, "round"},
        {ScreenKind::TimeUp, "timeup"},     {ScreenKind::LastBoard, "lastboard"}, {ScreenKind::ScoreEntry, "scores"},
        {ScreenKind::Totals, "totals"},     {ScreenKind::Final, "final"},         {ScreenKind::Error, "error"}};
    for (const auto& [kind, name] : kinds) {
        meaning.kind = kind;
        // Searching backwards from position 0 can match only at the very front, so "kind" has to
        // be the first field.
        EXPECT_EQ(descriptionJson(meaning, START).rfind("{\"kind\":\"" + name + "\",", 0), 0u) << name;
    }
}

// Before its ticker started a clock has taken no time, not less.
TEST(DescriptionJson, ElapsedIsNeverNegative) {
    ScreenDescription meaning;
    meaning.clock = DescribedClock{0, START, 5987ms};
    // The difference here is -1000 ms, which must come out as 0.
    EXPECT_NE(descriptionJson(meaning, START - 1s).find("\"elapsed\":0,"), std::string::npos);
}

// Initials and points are whatever was typed: they reach the page as JSON
// text in UTF-8, with no "|" to split a share's event and no line end to
// end it.
TEST(JsonText, EscapesAndMapsCodePage437) {
    const struct {
        std::string cp437;
        std::string json;
    } cases[] = {
        {"AB", "\"AB\""},
        {"|\"\\", "\"\\u007c\\\"\\\\\""},
        {"ONE\nTWO", "\"ONE\\u000aTWO\""},
        {"\x01", "\"\\u0001\""},
        {"\x82", "\"\xC3\xA9\""},          // é
        {"\xE1", "\"\xC3\x9F\""},          // ß
        {"\xB1", "\"\xE2\x96\x92\""},      // ▒
        {"\x7F", "\"\xE2\x8C\x82\""},      // ⌂
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jsonText(c.cp437), c.json) << c.cp437;
    }
}

TEST(ScreenLines, FramesAndBlanksAreNotText) {
    Screen screen;
    screen.width = NARROW_COLUMNS;
    const std::string title = "\xB1 \xB1   LEXUMO   \xB1 \xB1";
    for (std::size_t i = 0; i < title.size(); ++i) {
        screen.at(12, static_cast<int>(i) + 7).ch = static_cast<unsigned char>(title[i]);
        // Row 2 holds shading alone, in the title's columns 7 to 24, and must yield no line.
        screen.at(2, static_cast<int>(i) + 7).ch = 0xB1;
    }
    screen.at(20, 1).ch = 0x82;
    screen.at(21, 39).ch = 'X';
    screen.at(21, 40).ch = 'Y';
    // Row 12 loses the shading and blanks on both sides of its word. The 0x82 comes back
    // unchanged, so these lines are still code page 437, not UTF-8.
    EXPECT_EQ(screenLines(screen), (std::vector<std::string>{"LEXUMO", "\x82", "XY"}));
}

}  // namespace
}  // namespace lexumo
