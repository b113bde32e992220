// The whole game as three players meet it in a real terminal: the built
// program in tmux on a clock twenty times faster, every screen read back
// cell by cell with its colours, the score file read byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "game_screens.h"
#include "game_terminal.h"

namespace lexumo::acceptance {
namespace {

const std::vector<std::string> INITIALS{"X  ", "AB ", "JOH"};

struct Window {
    const char* name;
    int columns;
    int rows;
    bool startsSmall;  // starts in 60 x 20 and is enlarged to 80 x 25
};

void PrintTo(const Window& window, std::ostream* out) { *out << window.name; }

class WholeGame : public ::testing::TestWithParam<Window> {
protected:
    void SetUp() override {
        if (const std::string missing = missingTools(); !missing.empty()) GTEST_FAIL() << missing;
        const Window& window = GetParam();
        terminal = std::make_unique<GameTerminal>(window.startsSmall ? 60 : window.columns,
                                                  window.startsSmall ? 20 : window.rows, directory.path());
    }

    // The screen becomes `picture`, blinking texts seen blinking.
    void see(const Picture& picture, const char* what, bool blinkPhases = true) {
        const std::string problem = terminal->waitForPicture(picture, 30s, blinkPhases);
        ASSERT_TRUE(problem.empty()) << what << ":\n" << problem;
    }

    // The title's key, then the registration of X (one letter), AB (after a
    // refused entry with a comma outside quotes) and JOH (from "john").
    void registerPlayers() {
        ASSERT_NO_FATAL_FAILURE(see(titleScreen(), "title"));
        terminal->type("a");
        ASSERT_NO_FATAL_FAILURE(see(countScreen(), "count screen"));
        terminal->type("9");  // not a count: the screen is drawn again
        ASSERT_NO_FATAL_FAILURE(see(countScreen(), "count screen after 9"));
        terminal->type("3");

        Picture p = initialsScreen();
        putInitialsPrompt(p, 5, 1, "");
        ASSERT_NO_FATAL_FAILURE(see(p, "first prompt"));
        terminal->type("x");
        putInitialsPrompt(p, 5, 1, "x");
        ASSERT_NO_FATAL_FAILURE(see(p, "one letter typed"));
        terminal->sendKeys({"Enter"});

        putInitialsPrompt(p, 8, 2, "");
        ASSERT_NO_FATAL_FAILURE(see(p, "second prompt"));
        terminal->type("a,b");
        terminal->sendKeys({"Enter"});
        putInitialsPrompt(p, 8, 2, "a,b");
        putRedo(p, 10, "? ", 15, 2);
        ASSERT_NO_FATAL_FAILURE(see(p, "refused entry"));
        terminal->type("ab");
        terminal->sendKeys({"Enter"});
        p.put(11, 3, "ab", 15, 2);

        putInitialsPrompt(p, 14, 3, "");
        ASSERT_NO_FATAL_FAILURE(see(p, "third prompt, three rows lower"));
        terminal->type("john");
        putInitialsPrompt(p, 14, 3, "john");
        ASSERT_NO_FATAL_FAILURE(see(p, "four letters typed"));
        terminal->sendKeys({"Enter"});
    }

    // The get-ready screen stays up for a moment only: caught by polling
    // fast, in whichever phase its heading blinks.
    void seeGetReady(int background) {
        const std::string problem = terminal->waitForPicture(getReadyScreen(background), 30s, false, 1ms);
        ASSERT_TRUE(problem.empty()) << "get ready:\n" << problem;
    }

    // The round from the play screen to the scores' first prompt.
    void playRound(const std::vector<Standing>& before) {
        BoardLetters letters;
        std::string problem = testing::waitForPicture(
            *terminal, [&](const SeenScreen& frame) -> std::optional<Picture> {
                if (letters[0].empty()) {
                    const BoardLetters read = readBoard(frame, 2);
                    if (!fromDistinctDice(read)) return std::nullopt;
                    letters = read;
                }
                return playScreen(letters, before, starsIn(frame));
            },
            30s, false);
        ASSERT_TRUE(problem.empty()) << "play screen:\n" << problem;
        ASSERT_TRUE(fromDistinctDice(letters)) << boardText(letters);
        const auto started = std::chrono::steady_clock::now();

        // The stars come one by one from column 35 leftwards.
        problem = testing::waitForPicture(
            *terminal, [&](const SeenScreen& frame) -> std::optional<Picture> {
                const int stars = starsIn(frame);
                if (stars < 3) return std::nullopt;
                return playScreen(letters, before, stars);
            },
            60s, false);
        ASSERT_TRUE(problem.empty()) << "stars:\n" << problem;

        problem = terminal->waitForPicture(timeUpScreen(), 60s);
        ASSERT_TRUE(problem.empty()) << "time's up:\n" << problem;
        // Thirty ticks of six seconds on a clock twenty times faster: a round
        // still taking minutes would mean the clock's waits are not sped up.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 60s);
        terminal->sendKeys({"Space"});

        problem = terminal->waitForPicture(lastBoardScreen(letters), 30s);
        ASSERT_TRUE(problem.empty()) << "last board, the same letters as the play screen:\n" << problem;
        terminal->sendKeys({"Space"});
    }

    // Types `entry` for player `player` and presses Enter.
    void enterScore(Picture& p, int player, const std::string& entry) {
        putScoreLine(p, player, INITIALS[static_cast<std::size_t>(player - 1)], "");
        ASSERT_NO_FATAL_FAILURE(see(p, ("prompt of player " + std::to_string(player)).c_str()));
        if (!entry.empty()) terminal->type(entry);
        putScoreLine(p, player, INITIALS[static_cast<std::size_t>(player - 1)], entry);
        ASSERT_NO_FATAL_FAILURE(see(p, ("entry of player " + std::to_string(player)).c_str()));
        terminal->sendKeys({"Enter"});
    }

    std::string scoreFile() const { return fileBytes(directory.path() / "LEXUMO91.DAT"); }

    ScratchDirectory directory;
    std::unique_ptr<GameTerminal> terminal;
};

TEST_P(WholeGame, PlaysTwoRoundsAndQuits) {
    if (GetParam().startsSmall) {
        // Too small for the screen: a notice asks for more room while the
        // title waits underneath.
        ASSERT_TRUE(terminal->waitForText("LEXUMO 91 needs a larger window:")) << terminal->capture();
        const SeenScreen small = terminal->screen();
        EXPECT_EQ(small.text(7), std::string(14, ' ') + "LEXUMO 91 needs a larger window:" + std::string(14, ' '));
        EXPECT_EQ(small.text(8), std::string(16, ' ') + "at least 40 x 24 characters." + std::string(16, ' '));
        EXPECT_EQ(small.text(10), std::string(15, ' ') + "Enlarge it to see this screen;" + std::string(15, ' '));
        EXPECT_EQ(small.text(11), std::string(14, ' ') + "what you type meanwhile is kept." + std::string(14, ' '));
        terminal->resize(80, 25);
    }
    ASSERT_NO_FATAL_FAILURE(registerPlayers());
    ASSERT_NO_FATAL_FAILURE(seeGetReady(2));

    // Round 1: a fraction, a refused entry and then a negative number, an
    // empty entry.
    const std::vector<Standing> fresh{{"X  ", " 0"}, {"AB ", " 0"}, {"JOH", " 0"}};
    ASSERT_NO_FATAL_FAILURE(playRound(fresh));
    Picture scores = rulesScreen();
    ASSERT_NO_FATAL_FAILURE(enterScore(scores, 1, "2.5"));
    ASSERT_NO_FATAL_FAILURE(enterScore(scores, 2, "7x"));
    putRedo(scores, 19, "SCORE THIS ROUND ? ", 15, 12);
    ASSERT_NO_FATAL_FAILURE(see(scores, "refused score"));
    terminal->type("-3");
    terminal->sendKeys({"Enter"});
    scores.put(20, 20, "-3", 15, 12);
    ASSERT_NO_FATAL_FAILURE(enterScore(scores, 3, ""));

    const std::vector<Standing> afterOne{{"X  ", " 2.5"}, {"AB ", "-3"}, {"JOH", " 0"}};
    ASSERT_NO_FATAL_FAILURE(see(totalsScreen(afterOne), "totals of round 1"));
    EXPECT_EQ(scoreFile(), "\"X  \",2.5\r\n\"AB \",-3\r\n\"JOH\",0\r\n");
    terminal->sendKeys({"Space"});

    // Round 2 on black after the totals; the totals carry over to the cap.
    ASSERT_NO_FATAL_FAILURE(seeGetReady(0));
    ASSERT_NO_FATAL_FAILURE(playRound(afterOne));
    scores = rulesScreen();
    ASSERT_NO_FATAL_FAILURE(enterScore(scores, 1, "99999"));
    ASSERT_NO_FATAL_FAILURE(enterScore(scores, 2, "99990"));
    ASSERT_NO_FATAL_FAILURE(enterScore(scores, 3, "1E5"));
    ASSERT_NO_FATAL_FAILURE(
        see(totalsScreen({{"X  ", " 99999"}, {"AB ", " 99987"}, {"JOH", " 99999"}}), "totals of round 2"));
    EXPECT_EQ(scoreFile(), "\"X  \",99999\r\n\"AB \",99987\r\n\"JOH\",99999\r\n");
    EXPECT_EQ(namesIn(directory.path()), std::vector<std::string>{"LEXUMO91.DAT"});

    terminal->type("q");
    expectHandedBack(waitForShellReport(*terminal), 0, GetParam().startsSmall);
}

INSTANTIATE_TEST_SUITE_P(Terminals, WholeGame,
                         ::testing::Values(Window{"In80x25", 80, 25, false}, Window{"In80x24", 80, 24, false},
                                           Window{"In120x40", 120, 40, false},
                                           Window{"From60x20To80x25", 80, 25, true}),
                         [](const ::testing::TestParamInfo<Window>& param) { return param.param.name; });

}  // namespace
}  // namespace lexumo::acceptance
