/*
 * Plays scoring rounds on the headless console and checks the rules screen, the totals screen, the
 * roster and the score file. A test fills the fixture's roster, queues keys with type() and calls
 * run(), which lets scoreRound work on that roster and console directly. Leaving out the last key
 * stops the round with ScriptEnded at that wait, so screen and totals can be read as they stand
 * there. The score file is written before the totals are shown, so it can be checked even when the
 * round stops at the totals screen.
 */
#include "players/scoring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/program_end.h"
#include "console/testing/end_status.h"
#include "console/testing/keys.h"
#include "console/testing/picture.h"
#include "player_test_support.h"
#include "players/score_file.h"

namespace lexumo {
namespace {

using testing::F1_KEY;
using testing::Picture;
using testing::readPicture;
using testing::showsPicture;

BlockArt starArt() {
    // Only STAR_RULE_18 is filled, as the totals screen is the one place in a round that uses the
    // art, and it draws no other string of it.
    BlockArt art;
    art.STAR_RULE_18 = std::string(18, '*');
    return art;
}

// Player `initials`' entry line on `row` of the rules screen, `typed` echoed.
void putEntryLine(Picture& p, int row, const std::string& initials, const std::string& typed) {
    // The columns follow from the text: eight characters from 24 lead to 32 and three initials
    // lead to 35, so `initials` must be three characters long, padded if need be.
    p.put(row, 24, "WHAT IS ", 15, 12).put(row, 32, initials, 10, 4).put(row, 35, "'s SCORE THIS ROUND ? " + typed, 15, 12);
}

// scoreRound on the headless console at the 40 columns of the game, in a
// working directory of its own (the round writes LEXUMO91.DAT).
class ScoreRound : public testing::InScratchDirectoryWithUmask {
protected:
    void SetUp() override {
        // The base must run as well: it provides the scratch directory, without which a round
        // would write its score file where the tests were started.
        InScratchDirectoryWithUmask::SetUp();
        rig.console.setTextWidth(NARROW_COLUMNS);
    }

    void type(const std::string& keys) { rig.platform.type(keys); }
    // Runs the round; ScriptEnded when it waits for a key not typed.
    void run() { scoreRound(rig.console, roster, art); }
    const Screen& screen() const { return rig.console.screen(); }

    // One console and one roster serve a whole test, so in a test that loops, the totals carry
    // into the next round unless the roster is assigned again.
    testing::Rig rig;
    PlayerRoster roster;
    BlockArt art = starArt();
};

TEST_F(ScoreRound, RulesScreenInEightyColumns) {
    roster = testing::rosterOf({{"ABC", 0}});
    // No Enter follows, so the round stops inside the first number entry, still in 80 columns and
    // with the cursor shown.
    type("12");
    EXPECT_THROW(run(), ScriptEnded);
    ASSERT_EQ(screen().width, WIDE_COLUMNS);
    Picture picture = readPicture("players/rules");
    putEntryLine(picture, 16, "ABC", "12");
    EXPECT_TRUE(showsPicture(screen(), picture));
    EXPECT_TRUE(rig.platform.cursorShown());
    EXPECT_EQ(rig.console.description().kind, ScreenKind::ScoreEntry);
}

TEST_F(ScoreRound, SevenEntryLinesOneRowApart) {
    roster = testing::rosterOf({{"AAA", 0}, {"AB ", 0}, {"C  ", 0}, {"DDD", 0}, {"EEE", 0}, {"FFF", 0}, {"GGG", 0}});
    // Six entries are ended and the seventh is not, which keeps the rules screen up with rows 16
    // to 22 filled.
    type("1\r2\r3\r4\r5\r6\r7");
    EXPECT_THROW(run(), ScriptEnded);
    Picture picture = readPicture("players/rules");
    for (int i = 1; i <= 7; ++i) putEntryLine(picture, 15 + i, roster.slot(i).initials, std::to_string(i));
    EXPECT_TRUE(showsPicture(screen(), picture));
}

TEST_F(ScoreRound, TotalsScreenInFortyColumns) {
    roster = testing::rosterOf({{"ABC", 30}, {"AB ", 0}});
    // The second player's Enter alone counts as 0. No key is left for the totals screen, so the
    // round stops there.
    type("7\r\r");
    EXPECT_THROW(run(), ScriptEnded);
    ASSERT_EQ(screen().width, NARROW_COLUMNS);
    Picture picture = readPicture("players/totals");
    // The number brings a sign position in front and a blank behind: 30 + 7 shows as "ABC = 37 ".
    picture.put(6, 15, "ABC = 37 ", 7, 0).put(7, 15, "AB  = 0 ", 7, 0);
    EXPECT_TRUE(showsPicture(screen(), picture));
    EXPECT_EQ(rig.console.cursorRow(), 24);
    EXPECT_EQ(rig.console.cursorColumn(), 12);
    EXPECT_FALSE(rig.platform.cursorShown());
    EXPECT_EQ(roster.slot(1).roundScore, 7.0f);
    EXPECT_EQ(roster.slot(2).roundScore, 0.0f);
    EXPECT_EQ(rig.console.description().kind, ScreenKind::Totals);
}

TEST_F(ScoreRound, SevenTotalsLinesOneRowApart) {
    roster = testing::rosterOf({{"AAA", 1}, {"BBB", 2}, {"CCC", 3}, {"DDD", 4}, {"EEE", 5}, {"FFF", 6}, {"GGG", 7}});
    // Empty entries add 0, so the totals shown are the ones given, on rows 6 to 12.
    type("\r\r\r\r\r\r\r");
    EXPECT_THROW(run(), ScriptEnded);
    Picture picture = readPicture("players/totals");
    for (int i = 1; i <= 7; ++i) picture.put(5 + i, 15, roster.slot(i).initials + " = " + std::to_string(i), 7, 0);
    EXPECT_TRUE(showsPicture(screen(), picture));
}

// The total after one round: kept, written and shown alike.
TEST_F(ScoreRound, TotalsAddInSinglePrecisionAndAreCappedAfterTheAddition) {
    struct Case {
        float before;
        std::string entry;
        float after;
        std::string shown;  // from column 20, the sign position
        std::string written;
    };
    // The cap works on the sum: 99990 + 20 is 100010 and becomes 99999, and from there -10 gives
    // 99989, so points cut off earlier do not count. Zero is no floor: 5 - 8 stays -3. The
    // expected totals are exact in single precision, which is why EXPECT_EQ can compare them.
    const std::vector<Case> cases{
        {99990, "20", 99999, " 99999", "99999"},  {99999, "0", 99999, " 99999", "99999"},
        {99999, "-10", 99989, " 99989", "99989"}, {5, "-8", -3, "-3", "-3"},
        {0, "2.5", 2.5f, " 2.5", "2.5"},          {7, "", 7, " 7", "7"},
        {99998.5f, "0.75", 99999, " 99999", "99999"}, {-2, "1.75", -0.25f, "-.25", "-.25"},
        {99999, "1E9", 99999, " 99999", "99999"}, {0, "-1E10", -1e10f, "-1E+10", "-1E+10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " + " + c.entry);
        roster = testing::rosterOf({{"ABC", c.before}});
        type(c.entry + "\r");
        EXPECT_THROW(run(), ScriptEnded);
        EXPECT_EQ(roster.slot(1).total, c.after);
        EXPECT_TRUE(showsPicture(screen(), readPicture("players/totals").put(6, 15, "ABC =" + c.shown, 7, 0)));
        EXPECT_EQ(testing::fileBytes(SCORE_FILE_NAME), "\"ABC\"," + c.written + "\r\n");
    }
}

TEST_F(ScoreRound, TotalsAccumulateOverRounds) {
    roster = testing::rosterOf({{"ABC", 0}, {"XY ", 0}});
    // The first total runs 10, 12.5, -7.5; the second runs -4, 99995 and then 100005, cut to
    // 99999.
    for (const char* round : {"10\r-4\r", "2.5\r99999\r", "-20\r10\r"}) {
        // The x leaves the totals screen, so run() returns and the next round can start.
        type(std::string(round) + "x");
        run();
    }
    EXPECT_EQ(roster.slot(1).total, -7.5f);
    EXPECT_EQ(roster.slot(2).total, 99999.0f);
    EXPECT_EQ(roster.slot(1).roundScore, -20.0f);
    EXPECT_EQ(testing::fileBytes(SCORE_FILE_NAME), "\"ABC\",-7.5\r\n\"XY \",99999\r\n");
}

TEST_F(ScoreRound, QuitKeysEndTheProgramWithStatusZero) {
    for (const char* quit : {"Q", "q"}) {
        SCOPED_TRACE(quit);
        roster = testing::rosterOf({{"ABC", 0}});
        type(std::string("5\r") + quit);
        EXPECT_EQ(testing::endStatus([&] { run(); }), 0) << "the round returned";
        // The round's points are in the file although the program ends, as the file is written
        // before the wait for the key.
        EXPECT_EQ(testing::fileBytes(SCORE_FILE_NAME), "\"ABC\",5\r\n");
        // The same console serves the second key, so it goes back to the 40 columns a round starts
        // from.
        rig.console.setTextWidth(NARROW_COLUMNS);
    }
}

TEST_F(ScoreRound, AnyOtherKeyPlaysOnOnAClearedBlackScreen) {
    for (const std::string& key : std::vector<std::string>{"x", "\r", "\x1b", " ", "1", F1_KEY}) {
        SCOPED_TRACE("key code " + std::to_string(static_cast<unsigned char>(key[0])));
        roster = testing::rosterOf({{"ABC", 0}});
        rig.platform.type("3\r");
        rig.platform.typeKey(key);
        run();
        EXPECT_EQ(rig.console.width(), NARROW_COLUMNS);
        EXPECT_EQ(rig.console.foreground(), 7);
        EXPECT_EQ(rig.console.background(), 0);
        EXPECT_EQ(rig.console.border(), 0);
        EXPECT_EQ(rig.console.cursorRow(), 1);
        EXPECT_EQ(rig.console.cursorColumn(), 1);
        EXPECT_TRUE(showsPicture(screen(), Picture(NARROW_COLUMNS, 0)));
        // The key that left the totals screen is used up and does not stay queued for the next
        // reader.
        EXPECT_EQ(rig.console.keysWaiting(), 0u);
        EXPECT_EQ(roster.slot(1).total, 3.0f);
    }
}

}  // namespace
}  // namespace lexumo
