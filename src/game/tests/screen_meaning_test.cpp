/*
 * Plays scripted games on the headless console and checks the description attached to each screen,
 * not its cells. play() runs a game to its end and gathers the successive descriptions from the
 * recorded waits; steps() and at() then read that list, so a test calls play() first. The tests
 * cover the order of the steps, what the separate kinds of screen carry, and the report after a
 * failed write.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/program_end.h"
#include "console/testing/end_status.h"
#include "console/testing/recording_platform.h"
#include "console/testing/rig.h"
#include "console/testing/scratch_directory.h"
#include "game/game_flow.h"
#include "game_rig.h"

namespace lexumo {
namespace {

using testing::Answers;
using testing::Sight;

// The parts of a description that tell one step of the game from the next.
struct Step {
    ScreenKind kind;
    int round;
    // The player's number while initials are asked for ("1"), the initials without padding while
    // scores are ("AB"), and empty on the other screens.
    std::string player;
    // Nothing when no text is being typed; an empty string when an entry is open but still blank.
    std::optional<std::string> entry;
    std::string prompt;
    bool operator==(const Step&) const = default;
};

// GoogleTest prints steps through this when a comparison fails. An absent entry shows as none
// without quotes, which keeps it apart from an empty one.
std::ostream& operator<<(std::ostream& out, const Step& step) {
    return out << "{kind " << static_cast<int>(step.kind) << ", round " << step.round << ", player \"" << step.player
               << "\", entry " << (step.entry ? '"' + *step.entry + '"' : "none") << ", prompt \"" << step.prompt
               << "\"}";
}

// Leaves out the clock, faces, players and lines, so waits that differ only in those count as one
// step.
Step stepOf(const ScreenDescription& meaning) {
    return {meaning.kind, meaning.round, meaning.player, meaning.entry, meaning.prompt};
}

// Compared string for string, so the padding before the points matters: " 1" and "16" line up, and
// "=100" has no blank.
const std::vector<std::string> RULES = {
    "REMEMBER:",
    "IF TWO OR MORE PLAYERS HAVE THE SAME WORD, THAT WORD IS VOIDED AND SCORES ZERO",
    "3 LETTER WORDS =  1 POINTS EACH",
    "4 LETTER WORDS =  2 POINTS EACH",
    "5 LETTER WORDS =  4 POINTS EACH",
    "6 LETTER WORDS =  8 POINTS EACH",
    "7 LETTER WORDS = 16 POINTS EACH",
    "8 LETTER WORDS = 32 POINTS EACH",
    "9 LETTER WORDS =100 POINTS EACH",
    "EVERY LETTER OVER 9 = 100 POINTS EACH",
};

// The whole game on the headless twin: what each screen meant at each wait.
class GameMeaning : public testing::InScratchDirectory {
protected:
    void play(const Answers& answers) {
        // Set up before the game starts, since runGame() returns control only once the game is
        // over.
        testing::PlayerAtKeyboard player(rig.platform, answers.keys);
        status = testing::endStatus([this] { runGame(rig.console); });
        // A leftover answer means the game ended early or asked for fewer keys than the script
        // holds.
        EXPECT_EQ(player.answersLeft(), 0u);
        for (const Sight& sight : rig.platform.sights()) {
            if (sight.bell) continue;  // the waits only
            // Only the previous description is compared: waits A, A, B, A become A, B, A, so a
            // screen that comes back later is kept.
            if (meanings.empty() || meanings.back() != sight.description) meanings.push_back(sight.description);
        }
    }
    std::vector<Step> steps() const {
        std::vector<Step> found;
        for (const ScreenDescription& meaning : meanings) {
            // Merges again by step, since descriptions that differ may still be the same step; the
            // ticking clock of a round folds into one entry this way.
            if (found.empty() || found.back() != stepOf(meaning)) found.push_back(stepOf(meaning));
        }
        return found;
    }
    // The descriptions of the waits at `kind`.
    std::vector<ScreenDescription> at(ScreenKind kind) const {
        // Keeps the order of play, so front() is the first wait at that kind and back() the last.
        std::vector<ScreenDescription> found;
        for (const ScreenDescription& meaning : meanings) {
            if (meaning.kind == kind) found.push_back(meaning);
        }
        return found;
    }

    // Outlives play(), so a test can still read the console's description after the game has
    // ended.
    testing::Rig rig;
    std::optional<int> status;
    std::vector<ScreenDescription> meanings;  // each change once
};

// Two players, one round, Q: every step in order, whose turn it is and what
// is typed so far, then the final standings as the program's last word.
TEST_F(GameMeaning, EveryScreenSaysWhatItIs) {
    Answers answers;
    // The x leaves the title and 2 is the count, taken without Enter; then come two sets of
    // initials. The two blanks answer the time-up and last-board prompts, the numbers are the
    // scores, and Q quits at the totals.
    answers.type("x2ab\rc\r").type("  ").type("12\r-3\r").type("Q");
    play(answers);
    ASSERT_EQ(status, 0);

    const std::string initials = "INITIALS OF PLAYER # ";
    // The prompt pads initials to three characters, so AB has one blank before 's and C has two,
    // while Step::player has none.
    const std::string ab = "WHAT IS AB 's SCORE THIS ROUND";
    const std::string c = "WHAT IS C  's SCORE THIS ROUND";
    // Each typed character adds a step, but Enter does not: it moves on to the next question. The
    // round number stays 0 until the first board and keeps its value through the totals.
    const std::vector<Step> expected = {
        {ScreenKind::Title, 0, "", std::nullopt, "PRESS ANY KEY TO START GAME"},
        {ScreenKind::Count, 0, "", std::nullopt, "HOW MANY PEOPLE ARE PLAYING"},
        {ScreenKind::Initials, 0, "1", "", initials + "1"},
        {ScreenKind::Initials, 0, "1", "a", initials + "1"},
        {ScreenKind::Initials, 0, "1", "ab", initials + "1"},
        {ScreenKind::Initials, 0, "2", "", initials + "2"},
        {ScreenKind::Initials, 0, "2", "c", initials + "2"},
        {ScreenKind::GetReady, 0, "", std::nullopt, ""},
        {ScreenKind::Round, 1, "", std::nullopt, ""},
        {ScreenKind::TimeUp, 1, "", std::nullopt, "PRESS ANY KEY TO SEE LAST BOARD"},
        {ScreenKind::LastBoard, 1, "", std::nullopt, "PRESS ANY KEY TO ENTER SCORES"},
        {ScreenKind::ScoreEntry, 1, "AB", "", ab},
        {ScreenKind::ScoreEntry, 1, "AB", "1", ab},
        {ScreenKind::ScoreEntry, 1, "AB", "12", ab},
        {ScreenKind::ScoreEntry, 1, "C", "", c},
        {ScreenKind::ScoreEntry, 1, "C", "-", c},
        {ScreenKind::ScoreEntry, 1, "C", "-3", c},
        {ScreenKind::Totals, 1, "", std::nullopt, "PRESS 'Q' TO QUIT\nANY OTHER TO PLAY"},
    };
    EXPECT_EQ(steps(), expected);

    // No wait follows the final standings, so they are absent from the gathered steps and are read
    // from the console itself.
    const ScreenDescription& final = rig.console.description();
    EXPECT_EQ(stepOf(final), (Step{ScreenKind::Final, 1, "", std::nullopt, ""}));
    // Both players start at 0, so one round leaves 12 and -3; here the names keep their padding to
    // three characters.
    const std::vector<DescribedPlayer> totals = {{"AB ", 12.0f}, {"C  ", -3.0f}};
    EXPECT_EQ(final.players, totals);
    EXPECT_EQ(at(ScreenKind::Totals).back().players, totals);
}

// What each kind of screen carries besides its step.
TEST_F(GameMeaning, EachScreenCarriesItsParts) {
    Answers answers;
    answers.type("x1ab\r").type("  ").type("5\r").type("Q");
    play(answers);
    ASSERT_EQ(status, 0);

    const std::vector<std::string> title = at(ScreenKind::Title).front().lines;
    for (const char* line : {"LEXUMO", "91", "by", "Zelmot", "PRESS ANY KEY TO START GAME"}) {
        EXPECT_NE(std::find(title.begin(), title.end(), line), title.end()) << line;
    }
    EXPECT_EQ(at(ScreenKind::Count).front().lines,
              (std::vector<std::string>{"MAXIMUM OF 7 PLAYERS", "HOW MANY PEOPLE ARE PLAYING"}));
    // The last wait at this kind comes before Enter is taken, so the line shows both letters as
    // typed, in lower case.
    EXPECT_EQ(at(ScreenKind::Initials).back().lines.back(), "INITIALS OF PLAYER # 1 ? ab");
    EXPECT_EQ(at(ScreenKind::GetReady).front().lines.front(), "...GET READY...");

    const std::vector<ScreenDescription> round = at(ScreenKind::Round);
    // One description for each star count from 0 to 29. This must hold before the loop, which
    // expects the index to equal the star count.
    ASSERT_EQ(round.size(), 30u);
    const std::vector<std::string> faces = round.front().faces;
    ASSERT_EQ(faces.size(), 16u);
    for (std::size_t stars = 0; stars < round.size(); ++stars) {
        // An assertion, not an expectation, because the next line dereferences the clock.
        ASSERT_TRUE(round[stars].clock);
        EXPECT_EQ(round[stars].clock->stars, static_cast<int>(stars));
        EXPECT_EQ(round[stars].faces, faces);
        EXPECT_EQ(round[stars].players, (std::vector<DescribedPlayer>{{"AB ", 0.0f}}));
        EXPECT_TRUE(round[stars].lines.empty());
    }
    EXPECT_FALSE(at(ScreenKind::TimeUp).front().clock);
    // The last board must show the very faces of the round, though the clock is gone by the
    // time-up screen.
    EXPECT_EQ(at(ScreenKind::LastBoard).front().faces, faces);
    const ScreenDescription scores = at(ScreenKind::ScoreEntry).front();
    EXPECT_EQ(scores.rules, RULES);
    // Taken at the first wait for a score, before the 5 is typed, so the total is still 0.
    EXPECT_EQ(scores.players, (std::vector<DescribedPlayer>{{"AB ", 0.0f}}));
    EXPECT_TRUE(scores.faces.empty());
}

// A fatal report says its message; the standings could not be written.
TEST_F(GameMeaning, AFatalReportSaysItsMessage) {
    // A directory under this name keeps a file from being written there, which makes the save
    // after the score entry fail.
    std::filesystem::create_directory("LEXUMO91.DAT");
    Answers answers;
    // The k answers the wait at the error report, where the other scripts have Q for the totals.
    answers.type("x1ab\r").type("  ").type("5\r").type("k");
    play(answers);
    EXPECT_EQ(status, EXIT_FATAL);
    const ScreenDescription report = at(ScreenKind::Error).back();
    ASSERT_FALSE(report.message.empty());
    ASSERT_FALSE(report.lines.empty());
    // rfind with position 0 tests for a prefix: some line must begin with the message and " in
    // module", whatever follows.
    EXPECT_NE(std::find_if(report.lines.begin(), report.lines.end(),
                           [&](const std::string& line) { return line.rfind(report.message + " in module", 0) == 0; }),
              report.lines.end());
    // The failure comes after the scores of round 1, and the report keeps that round number but
    // drops the rules shown during score entry.
    EXPECT_EQ(report.round, 1);
    EXPECT_TRUE(report.rules.empty());
}

}  // namespace
}  // namespace lexumo
