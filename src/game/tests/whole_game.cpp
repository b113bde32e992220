/*
 * Plays one fixed three-player game through a GameDriver and checks each step against an expected
 * picture. Control runs from registration through two rounds to the totals. Each step waits for a
 * screen before it sends the keys that leave it, so the order of calls has to match the order of
 * the game's screens. Expected pictures are built up line by line as entries are made, and the
 * score file is compared after each round. A fatal assertion returns only from its own function,
 * so steps are wrapped in ASSERT_NO_FATAL_FAILURE to stop the whole script.
 */
#include "whole_game.h"

#include <gtest/gtest.h>

#include <vector>

#include "game_screens.h"

namespace lexumo::acceptance {
namespace {

// Padded to three characters, as the totals and the score file show them; player n is at index n -
// 1.
const std::vector<std::string> INITIALS{"X  ", "AB ", "JOH"};

class Script {
public:
    Script(const GameDriver& driver, const std::filesystem::path& directory, const std::function<void()>& onPlayScreen)
        : driver_(driver), directory_(directory), onPlayScreen_(onPlayScreen) {}

    // Each call starts on the screen the one before it left, so none can be moved or dropped
    // alone.
    void play() {
        ASSERT_NO_FATAL_FAILURE(registerPlayers());
        ASSERT_NO_FATAL_FAILURE(seeGetReady(2));

        // Round 1: a fraction, a refused entry and then a negative number,
        // an empty entry.
        const std::vector<Standing> fresh{{"X  ", " 0"}, {"AB ", " 0"}, {"JOH", " 0"}};
        ASSERT_NO_FATAL_FAILURE(playRound(fresh));
        Picture scores = rulesScreen();
        ASSERT_NO_FATAL_FAILURE(enterScore(scores, 1, "2.5"));
        // The Enter sent here gets the entry refused, so player 2 is still the one being asked
        // afterwards.
        ASSERT_NO_FATAL_FAILURE(enterScore(scores, 2, "7x"));
        putRedo(scores, 19, "SCORE THIS ROUND ? ", 15, 12);
        ASSERT_NO_FATAL_FAILURE(see(scores, "refused score"));
        driver_.type("-3");
        driver_.press(GameKey::Enter);
        // The repeated prompt is 19 characters long, so its answer starts at column 20. This line
        // is first checked as part of the picture with player 3's prompt.
        scores.put(20, 20, "-3", 15, 12);
        ASSERT_NO_FATAL_FAILURE(enterScore(scores, 3, ""));

        // A number that is not negative has a space where the minus sign would stand; the score
        // file has none. The empty entry counts as 0.
        const std::vector<Standing> afterOne{{"X  ", " 2.5"}, {"AB ", "-3"}, {"JOH", " 0"}};
        ASSERT_NO_FATAL_FAILURE(see(totalsScreen(afterOne), "totals of round 1"));
        // Read once the totals are on screen, so the game must have written the file by then.
        EXPECT_EQ(scoreFile(), "\"X  \",2.5\r\n\"AB \",-3\r\n\"JOH\",0\r\n");
        driver_.press(GameKey::Space);

        // Round 2 on black after the totals; the totals carry over to the cap.
        ASSERT_NO_FATAL_FAILURE(seeGetReady(0));
        ASSERT_NO_FATAL_FAILURE(playRound(afterOne));
        scores = rulesScreen();
        ASSERT_NO_FATAL_FAILURE(enterScore(scores, 1, "99999"));
        ASSERT_NO_FATAL_FAILURE(enterScore(scores, 2, "99990"));
        ASSERT_NO_FATAL_FAILURE(enterScore(scores, 3, "1E5"));
        // 2.5 + 99999 and 0 + 100000 both pass the cap and become 99999; -3 + 99990 = 99987 stays
        // below it.
        ASSERT_NO_FATAL_FAILURE(
            see(totalsScreen({{"X  ", " 99999"}, {"AB ", " 99987"}, {"JOH", " 99999"}}), "totals of round 2"));
        EXPECT_EQ(scoreFile(), "\"X  \",99999\r\n\"AB \",99987\r\n\"JOH\",99999\r\n");
        EXPECT_EQ(namesIn(directory_), std::vector<std::string>{"LEXUMO91.DAT"});
        driver_.type("q");
    }

private:
    // The screen becomes `picture`, blinking texts seen blinking.
    void see(const Picture& picture, const char* what, bool blinkPhases = true) const {
        const std::string problem =
            testing::waitForPicture(driver_.watched(), picture, 30s, blinkPhases, driver_.interval());
        ASSERT_TRUE(problem.empty()) << what << ":\n" << problem;
    }

    // Returns an empty string on a match, otherwise a description of the problem. `expected`
    // builds the picture from the frame seen, and nullopt passes over a frame that is not ready to
    // be compared.
    std::string waitFor(const std::function<std::optional<Picture>(const SeenScreen&)>& expected,
                        Milliseconds limit) const {
        return testing::waitForPicture(driver_.watched(), expected, limit, false, driver_.interval());
    }

    // The initials prompt of `player` at `row` waiting, then echoing `typed`.
    void typeAtPrompt(Picture& p, int row, int player, const std::string& typed, const char* waiting,
                      const char* echoed) const {
        // `p` belongs to the caller and keeps what is drawn here, so later pictures still contain
        // the earlier prompts and answers.
        putInitialsPrompt(p, row, player, "");
        ASSERT_NO_FATAL_FAILURE(see(p, waiting));
        driver_.type(typed);
        putInitialsPrompt(p, row, player, typed);
        ASSERT_NO_FATAL_FAILURE(see(p, echoed));
    }

    void registerPlayers() const {
        ASSERT_NO_FATAL_FAILURE(see(titleScreen(), "title"));
        driver_.type("a");
        ASSERT_NO_FATAL_FAILURE(see(countScreen(), "count screen"));
        driver_.type("9");  // not a count: the screen is drawn again
        ASSERT_NO_FATAL_FAILURE(see(countScreen(), "count screen after 9"));
        driver_.type("3");

        Picture p = initialsScreen();
        ASSERT_NO_FATAL_FAILURE(typeAtPrompt(p, 5, 1, "x", "first prompt", "one letter typed"));
        driver_.press(GameKey::Enter);

        putInitialsPrompt(p, 8, 2, "");
        ASSERT_NO_FATAL_FAILURE(see(p, "second prompt"));
        driver_.type("a,b");
        driver_.press(GameKey::Enter);
        putInitialsPrompt(p, 8, 2, "a,b");
        putRedo(p, 10, "? ", 15, 2);
        ASSERT_NO_FATAL_FAILURE(see(p, "refused entry"));
        driver_.type("ab");
        driver_.press(GameKey::Enter);
        p.put(11, 3, "ab", 15, 2);

        // Prompts are three rows apart, 5 and then 8; the refused entry took three more, so this
        // one is at 14 and not 11.
        ASSERT_NO_FATAL_FAILURE(typeAtPrompt(p, 14, 3, "john", "third prompt, three rows lower", "four letters typed"));
        driver_.press(GameKey::Enter);
    }

    // The get-ready screen stays up for a moment only: caught in whichever
    // phase its heading blinks.
    void seeGetReady(int background) const {
        // Looks every millisecond instead of at the driver's interval, which could miss so short a
        // screen.
        const std::string problem =
            testing::waitForPicture(driver_.watched(), getReadyScreen(background), 30s, false, 1ms);
        ASSERT_TRUE(problem.empty()) << "get ready:\n" << problem;
    }

    // The round from the play screen to the scores' first prompt.
    void playRound(const std::vector<Standing>& before) {
        // Empty until a frame gives a believable board, then fixed, so every later picture of the
        // round must show the same letters.
        BoardLetters letters;
        std::string problem = waitFor(
            [&](const SeenScreen& frame) -> std::optional<Picture> {
                if (letters[0].empty()) {
                    const BoardLetters read = readBoard(frame, 2);
                    // A board still being drawn can be read wrongly; such a frame is skipped and
                    // not taken as the round's letters.
                    if (!fromDistinctDice(read)) return std::nullopt;
                    letters = read;
                }
                // The star count comes from the frame itself, because stars may already have
                // appeared by the first look.
                return playScreen(letters, before, starsIn(frame));
            },
            30s);
        ASSERT_TRUE(problem.empty()) << "play screen:\n" << problem;
        ASSERT_TRUE(fromDistinctDice(letters)) << boardText(letters);
        // Taken before the callback, whose time therefore counts towards the limit below. Thirty
        // ticks of six seconds are 180 s, or 9 s at twenty times the speed.
        const auto started = std::chrono::steady_clock::now();
        // An empty function is skipped; a given one runs in both rounds, while the round's clock
        // goes on.
        if (onPlayScreen_) {
            ASSERT_NO_FATAL_FAILURE(onPlayScreen_());
        }

        // The stars come one by one from column 35 leftwards.
        problem = waitFor(
            [&](const SeenScreen& frame) -> std::optional<Picture> {
                const int stars = starsIn(frame);
                if (stars < 3) return std::nullopt;
                return playScreen(letters, before, stars);
            },
            60s);
        ASSERT_TRUE(problem.empty()) << "stars:\n" << problem;

        ASSERT_NO_FATAL_FAILURE(see(timeUpScreen(), "time's up: light green border, blinking TIME'S UP"));
        // Thirty ticks of six seconds on a clock twenty times faster: a round
        // still taking minutes would mean the clock's waits are not sped up.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 60s);
        driver_.press(GameKey::Space);
        ASSERT_NO_FATAL_FAILURE(see(lastBoardScreen(letters), "last board, the same letters, cyan border"));
        driver_.press(GameKey::Space);
    }

    // Types `entry` for player `player` and presses Enter.
    void enterScore(Picture& p, int player, const std::string& entry) const {
        // Put into the picture twice, first without and then with the entry, so the prompt is
        // known to be waiting before anything is typed.
        putScoreLine(p, player, INITIALS[static_cast<std::size_t>(player - 1)], "");
        ASSERT_NO_FATAL_FAILURE(see(p, ("prompt of player " + std::to_string(player)).c_str()));
        // With an empty entry only Enter is sent.
        if (!entry.empty()) driver_.type(entry);
        putScoreLine(p, player, INITIALS[static_cast<std::size_t>(player - 1)], entry);
        ASSERT_NO_FATAL_FAILURE(see(p, ("entry of player " + std::to_string(player)).c_str()));
        driver_.press(GameKey::Enter);
    }

    std::string scoreFile() const { return fileBytes(directory_ / "LEXUMO91.DAT"); }

    // Not owned: the driver must outlive the script.
    const GameDriver& driver_;
    std::filesystem::path directory_;
    std::function<void()> onPlayScreen_;
};

}  // namespace

void playWholeGame(const GameDriver& driver, const std::filesystem::path& directory,
                   const std::function<void()>& onPlayScreen) {
    Script(driver, directory, onPlayScreen).play();
}

}  // namespace lexumo::acceptance
