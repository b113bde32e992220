#include "players/registration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player_test_support.h"
#include "console/testing/keys.h"
#include "console/testing/picture.h"

namespace lexumo {
namespace {

using testing::cellsText;
using testing::coloursAre;
using testing::F1_KEY;
using testing::padded;
using testing::rowText;

// The registration run to its end with `keys` typed one by one.
struct Registration : testing::Rig {
    PlayerRoster roster;

    explicit Registration(const std::vector<std::string>& keys) {
        console.setTextWidth(NARROW_COLUMNS);
        for (const std::string& key : keys) platform.typeKey(key);
        registerPlayers(console, roster);
    }
    const Screen& screen() const { return console.screen(); }
};

// The keys of an entry ended by Enter.
std::vector<std::string> entry(const std::string& text) {
    std::vector<std::string> keys;
    for (char c : text) keys.emplace_back(1, c);
    keys.emplace_back("\r");
    return keys;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string prompt(int player, const std::string& typed) {
    return padded("       INITIALS OF PLAYER # " + std::to_string(player) + " ? " + typed, 40);
}

TEST(RegistrationCount, OnlyTheKeysOneToSevenAreTaken) {
    for (int count = 1; count <= MAX_PLAYERS; ++count) {
        std::vector<std::string> keys{std::to_string(count)};
        for (int i = 1; i <= count; ++i) keys = keys + entry("p" + std::to_string(i));
        Registration run(keys);
        EXPECT_EQ(run.roster.count, count);
        for (int i = 1; i <= count; ++i) EXPECT_EQ(run.roster.slot(i).initials, "P" + std::to_string(i) + " ");
        for (int i = count + 1; i <= MAX_PLAYERS; ++i) EXPECT_EQ(run.roster.slot(i).initials, "???");
    }
}

TEST(RegistrationCount, EveryOtherKeyRedrawsTheCountScreen) {
    const Registration plain(std::vector<std::string>{"2"} + entry("ab") + entry("cd"));
    for (const std::string& key : std::vector<std::string>{"0", "8", "9", "a", "\r", "\x1b", " ", F1_KEY}) {
        SCOPED_TRACE("key of " + std::to_string(key.size()) + " characters, first code " +
                     std::to_string(static_cast<unsigned char>(key[0])));
        const Registration run(std::vector<std::string>{key, key, "2"} + entry("ab") + entry("cd"));
        EXPECT_EQ(run.roster.count, 2);
        EXPECT_EQ(run.screen(), plain.screen());
    }
}

TEST(RegistrationCount, WaitsWithTheCursorAfterTheQuestion) {
    testing::Rig rig;
    rig.console.setTextWidth(NARROW_COLUMNS);
    PlayerRoster roster;
    EXPECT_THROW(registerPlayers(rig.console, roster), ScriptEnded);
    EXPECT_EQ(rig.console.cursorRow(), 2);
    EXPECT_EQ(rig.console.cursorColumn(), 34);
    EXPECT_FALSE(rig.platform.cursorShown());
    EXPECT_EQ(roster.count, 0);
}

TEST(RegistrationScreen, RowsColumnsAndColours) {
    const Registration run(std::vector<std::string>{"2"} + entry("ab") + entry("Cd"));
    const Screen& s = run.screen();
    testing::Picture picture = testing::readPicture("players/initials");
    picture.put(5, 7, " INITIALS OF PLAYER # 1 ? ab", 15, 2).put(8, 7, " INITIALS OF PLAYER # 2 ? Cd", 15, 2);
    EXPECT_TRUE(testing::showsPicture(s, picture));

    EXPECT_EQ(run.console.foreground(), 15);
    EXPECT_EQ(run.console.background(), 2);
    EXPECT_EQ(run.roster.slot(1).initials, "AB ");
    EXPECT_EQ(run.roster.slot(2).initials, "CD ");
}

TEST(RegistrationScreen, SevenPlayersScrollOnceAfterTheLastPrompt) {
    std::vector<std::string> keys{"7"};
    for (int i = 1; i <= 7; ++i) keys = keys + entry(std::string(1, static_cast<char>('a' + i - 1)));
    const Registration run(keys);
    const Screen& s = run.screen();
    // The seventh prompt stands on row 23; its blank row after the entry is
    // row 24's line end, which scrolls everything up by one.
    EXPECT_EQ(rowText(s, 1), padded("     HOW MANY PEOPLE ARE PLAYING ", 40));
    for (int i = 1; i <= 7; ++i) {
        EXPECT_EQ(rowText(s, 4 + 3 * (i - 1)), prompt(i, std::string(1, static_cast<char>('a' + i - 1))));
    }
    EXPECT_EQ(rowText(s, 24), padded("", 40));
    EXPECT_TRUE(coloursAre(s, 24, 1, 40, 15, 2));
    EXPECT_EQ(run.roster.slot(7).initials, "G  ");
}

TEST(RegistrationInitials, EntriesAreUpperCasedCutAndPadded) {
    struct Case {
        std::string typed;
        std::string stored;
    };
    const std::vector<Case> cases{
        {"ab", "AB "},   {"x", "X  "},      {"john", "JOH"},    {"abcdef", "ABC"},
        {"7", "7  "},    {"a-1", "A-1"},    {"  ab  ", "AB "},  {"\"a,b\"", "A,B"},
        {"\x84x", "\x84X "},  // letters beyond a to z stay as they are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const Registration run(std::vector<std::string>{"2"} + entry(c.typed) + entry(c.typed));
        EXPECT_EQ(run.roster.slot(1).initials, c.stored);
        EXPECT_EQ(run.roster.slot(2).initials, c.stored);  // initials may repeat
    }
}

TEST(RegistrationInitials, AnEmptyEntryClearsTheScreenAndAsksAgainFromRowOne) {
    for (const std::string& empty : {std::string(), std::string("   ")}) {
        SCOPED_TRACE("entry of " + std::to_string(empty.size()) + " blanks");
        const Registration run(std::vector<std::string>{"4"} + entry("a") + entry("b") + entry(empty) +
                               entry("c") + entry("d"));
        const Screen& s = run.screen();
        EXPECT_EQ(rowText(s, 1), prompt(3, "c"));
        EXPECT_EQ(rowText(s, 4), prompt(4, "d"));
        for (int row : {2, 3, 5, 6, 7, 8, 11}) EXPECT_EQ(rowText(s, row), padded("", 40)) << row;
        for (int row = 1; row <= 25; ++row) EXPECT_TRUE(coloursAre(s, row, 1, 40, 15, 2));
        EXPECT_EQ(run.roster.slot(3).initials, "C  ");
        EXPECT_EQ(run.roster.slot(4).initials, "D  ");
    }
}

TEST(RegistrationInitials, ARefusedEntryIsAskedAgainWithOnlyTheConsolePrompt) {
    const Registration run(std::vector<std::string>{"2"} + entry("a,b") + entry("ab") + entry("cd"));
    const Screen& s = run.screen();
    EXPECT_EQ(rowText(s, 5), prompt(1, "a,b"));
    EXPECT_EQ(rowText(s, 7), padded("Redo from start", 40));
    EXPECT_EQ(rowText(s, 8), padded("? ab", 40));
    EXPECT_EQ(rowText(s, 11), prompt(2, "cd"));  // three rows further down
    EXPECT_EQ(run.roster.slot(1).initials, "AB ");
    EXPECT_EQ(run.roster.slot(2).initials, "CD ");
}

}  // namespace
}  // namespace lexumo
