/*
 * Runs the registration on a scripted console and checks the roster and the screen it leaves. A
 * case builds its key list from entry() and operator+ and hands it to Registration, whose
 * constructor queues the keys and runs registerPlayers to its end. The screen is then compared
 * with a stored picture completed by putPrompt. The list must answer every question, since a
 * console that waits with no key left throws ScriptEnded. Expected prompts stand three rows apart,
 * until a cleared screen or a refused entry shifts them.
 */
#include "players/registration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player_test_support.h"
#include "console/testing/keys.h"
#include "console/testing/picture.h"

namespace lexumo {
namespace {

using testing::F1_KEY;
using testing::Picture;
using testing::readPicture;
using testing::showsPicture;

// The registration run to its end with `keys` typed one by one.
struct Registration : testing::Rig {
    PlayerRoster roster;

    // The whole key script is queued first, as registerPlayers does not return until the
    // registration is over. With too few keys the constructor itself throws ScriptEnded and there
    // is no object left to inspect.
    explicit Registration(const std::vector<std::string>& keys) {
        console.setTextWidth(NARROW_COLUMNS);
        for (const std::string& key : keys) platform.typeKey(key);
        registerPlayers(console, roster);
    }
    const Screen& screen() const { return console.screen(); }
};

// The keys of an entry ended by Enter.
std::vector<std::string> entry(const std::string& text) {
    // An empty text gives Enter alone, which is how the tests make an empty entry.
    std::vector<std::string> keys;
    for (char c : text) keys.emplace_back(1, c);
    keys.emplace_back("\r");
    return keys;
}

// `a` is a copy, so chained sums leave the lists they are built from unchanged.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Player `player`'s prompt on `row` and the entry's echo after it.
void putPrompt(Picture& p, int row, int player, const std::string& typed) {
    // The text opens with a blank in column 7, so the word INITIALS starts in column 8.
    p.put(row, 7, " INITIALS OF PLAYER # " + std::to_string(player) + " ? " + typed, 15, 2);
}

// `p` with every row moved up one, as a line end on the last row but one
// does; the row that comes in at the bottom is blank in `fg` on `bg`.
Picture scrolledUp(Picture p, int fg, int bg) {
    for (int column = 1; column <= p.width; ++column) {
        // Rows are taken from the top down, so each is copied before it is overwritten; the old
        // row 1 is lost.
        for (int row = 1; row < SCREEN_ROWS; ++row) p.at(row, column) = p.at(row + 1, column);
        p.at(SCREEN_ROWS, column) = Cell{' ', static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg), false};
    }
    return p;
}

TEST(RegistrationCount, OnlyTheKeysOneToSevenAreTaken) {
    for (int count = 1; count <= MAX_PLAYERS; ++count) {
        std::vector<std::string> keys{std::to_string(count)};
        // For a count of 2 the keys are 2, p, 1, Enter, p, 2, Enter, and slots 1 and 2 end as "P1
        // " and "P2 ".
        for (int i = 1; i <= count; ++i) keys = keys + entry("p" + std::to_string(i));
        Registration run(keys);
        EXPECT_EQ(run.roster.count, count);
        for (int i = 1; i <= count; ++i) EXPECT_EQ(run.roster.slot(i).initials, "P" + std::to_string(i) + " ");
        // Slots past the count keep their default initials, which shows that nothing was stored
        // beyond it.
        for (int i = count + 1; i <= MAX_PLAYERS; ++i) EXPECT_EQ(run.roster.slot(i).initials, "???");
    }
}

TEST(RegistrationCount, EveryOtherKeyRedrawsTheCountScreen) {
    const Registration plain(std::vector<std::string>{"2"} + entry("ab") + entry("cd"));
    for (const std::string& key : std::vector<std::string>{"0", "8", "9", "a", "\r", "\x1b", " ", F1_KEY}) {
        SCOPED_TRACE("key of " + std::to_string(key.size()) + " characters, first code " +
                     std::to_string(static_cast<unsigned char>(key[0])));
        // The refused key comes twice, so a redraw that shifted or left something on the screen
        // would differ from the plain run.
        const Registration run(std::vector<std::string>{key, key, "2"} + entry("ab") + entry("cd"));
        EXPECT_EQ(run.roster.count, 2);
        EXPECT_EQ(run.screen(), plain.screen());
    }
}

TEST(RegistrationCount, WaitsWithTheCursorAfterTheQuestion) {
    // The rig is used directly because Registration would throw from its constructor, leaving no
    // console to look at. No key is typed, so the wait for the count ends in ScriptEnded.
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
    Picture picture = readPicture("players/initials");
    // The echo stays as typed, "Cd", while the roster holds "CD ": upper-casing and padding touch
    // only the stored initials.
    putPrompt(picture, 5, 1, "ab");
    putPrompt(picture, 8, 2, "Cd");
    EXPECT_TRUE(showsPicture(run.screen(), picture));

    EXPECT_EQ(run.console.foreground(), 15);
    EXPECT_EQ(run.console.background(), 2);
    EXPECT_EQ(run.roster.slot(1).initials, "AB ");
    EXPECT_EQ(run.roster.slot(2).initials, "CD ");
}

TEST(RegistrationScreen, SevenPlayersScrollOnceAfterTheLastPrompt) {
    std::vector<std::string> keys{"7"};
    for (int i = 1; i <= 7; ++i) keys = keys + entry(std::string(1, static_cast<char>('a' + i - 1)));
    const Registration run(keys);
    // The seventh prompt stands on row 23; its blank row after the entry is
    // row 24's line end, which scrolls everything up by one.
    Picture before = readPicture("players/initials");
    // Player 1 is on row 5 and player 7 on row 5 + 3 * 6 = 23, the positions before the scroll.
    for (int i = 1; i <= 7; ++i) putPrompt(before, 5 + 3 * (i - 1), i, std::string(1, static_cast<char>('a' + i - 1)));
    EXPECT_TRUE(showsPicture(run.screen(), scrolledUp(before, 15, 2)));
    EXPECT_EQ(run.roster.slot(7).initials, "G  ");
}

TEST(RegistrationInitials, EntriesAreUpperCasedCutAndPadded) {
    struct Case {
        std::string typed;
        std::string stored;
    };
    // Blanks around an entry are dropped before the cut to three characters: "  ab  " gives "AB ",
    // not "  A". Quotes let a comma into the initials; without them the same text is refused.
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
        // Heading and first two prompts are gone: player 3 is asked again on row 1 and player 4
        // follows on row 4. An entry of three blanks counts as empty too.
        Picture picture = testing::clearedPicture(NARROW_COLUMNS, 15, 2);
        putPrompt(picture, 1, 3, "c");
        putPrompt(picture, 4, 4, "d");
        EXPECT_TRUE(showsPicture(run.screen(), picture));
        EXPECT_EQ(run.roster.slot(3).initials, "C  ");
        EXPECT_EQ(run.roster.slot(4).initials, "D  ");
    }
}

TEST(RegistrationInitials, ARefusedEntryIsAskedAgainWithOnlyTheConsolePrompt) {
    const Registration run(std::vector<std::string>{"2"} + entry("a,b") + entry("ab") + entry("cd"));
    Picture picture = readPicture("players/initials");
    putPrompt(picture, 5, 1, "a,b");
    // The retry does not repeat the question about the initials. It is answered on row 8, so
    // player 2's prompt moves from row 8 to row 11.
    picture.put(7, 1, "Redo from start", 15, 2).put(8, 1, "? ab", 15, 2);
    putPrompt(picture, 11, 2, "cd");  // three rows further down
    EXPECT_TRUE(showsPicture(run.screen(), picture));
    EXPECT_EQ(run.roster.slot(1).initials, "AB ");
    EXPECT_EQ(run.roster.slot(2).initials, "CD ");
}

}  // namespace
}  // namespace lexumo
