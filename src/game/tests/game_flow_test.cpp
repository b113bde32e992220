/*
 * Plays whole games on a simulated console with scripted keys and checks what was seen and what
 * was stored. The key builders make an ordered list of answers, playGame feeds it to runGame, and
 * the recorded sights come back with the end status and the number of unused keys. The helpers
 * then reduce the sights to screen names, to the first play screen of each round or to the letters
 * on a board. Expected boards come from a second console that repeats the random draws at the same
 * moments, so order and timing of the draws matter as much as their number.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "board/dice.h"
#include "board/shuffle.h"
#include "console/program_end.h"
#include "console/testing/end_status.h"
#include "console/testing/files.h"
#include "console/testing/rig.h"
#include "console/testing/screen_text.h"
#include "game/game_flow.h"
#include "game_rig.h"

namespace lexumo {
namespace {

using testing::Answers;
using testing::F1_KEY;
using testing::PlayerAtKeyboard;
using testing::Sight;
using testing::START_OF_DAY;

using BoardLetters = std::array<std::string, CELL_COUNT>;

// The title's key, the count of players and their initials.
Answers opening(const std::string& startKey, const std::vector<std::string>& initials) {
    Answers answers;
    // No Enter follows the count, while every player's initials are closed by one.
    answers.press(startKey).type(std::to_string(initials.size()));
    for (const std::string& player : initials) answers.type(player).type("\r");
    return answers;
}

// A key for each of the two waits after time is up, every player's points,
// then the key at the quit prompt.
Answers& roundKeys(Answers& answers, const std::vector<std::string>& points, const std::string& quitKey) {
    // Two separate key presses, one for each wait. A score such as "-2.5" likewise becomes four
    // keys and then Enter.
    answers.type("  ");
    for (const std::string& score : points) answers.type(score).type("\r");
    // Pressed as one key and not typed, so a key whose text has several characters stays a single
    // answer.
    return answers.press(quitKey);
}

// Which screen a sight shows, by a text that only that screen holds.
std::string screenName(const Screen& screen) {
    // The first mark found decides the name. Registration has two marks because its count prompt
    // and its initials prompt both count as the same screen.
    const std::pair<const char*, const char*> MARKS[] = {
        {"PRESS ANY KEY TO START GAME", "title"},
        {"HOW MANY PEOPLE ARE PLAYING", "registration"},
        {"INITIALS OF PLAYER", "registration"},
        {"...GET READY...", "get ready"},
        {"SCOREBOARD", "play"},
        {"TIME'S UP", "time's up"},
        {"PRESS ANY KEY TO ENTER SCORES", "last board"},
        {"REMEMBER:", "score entry"},
        {"TOTAL SCORES", "totals"},
    };
    const std::string text = testing::screenText(screen);
    for (const auto& [mark, name] : MARKS) {
        if (text.find(mark) != std::string::npos) return name;
    }
    // An unrecognised screen still gets an entry in the order, so a comparison with the expected
    // names fails instead of passing over it.
    return "?";
}

// The screens that waited, in order, each once for a run of waits.
std::vector<std::string> screenOrder(const std::vector<Sight>& sights) {
    std::vector<std::string> names;
    for (const Sight& sight : sights) {
        if (sight.bell) continue;  // the waits only
        const std::string name = screenName(sight.screen);
        // Only neighbours are merged: a screen that comes back after another one is listed again,
        // which is how a second round shows up.
        if (names.empty() || names.back() != name) names.push_back(name);
    }
    return names;
}

// The first sight of every play screen: it waits as soon as it is drawn, so
// its moment is the moment of the round's shuffle.
std::vector<const Sight*> playScreens(const std::vector<Sight>& sights) {
    // The pointers refer into `sights`, so the caller has to keep that vector alive and unchanged
    // while using them.
    std::vector<const Sight*> found;
    std::string previous;
    for (const Sight& sight : sights) {
        if (sight.bell) continue;  // the waits only
        const std::string name = screenName(sight.screen);
        // A later wait on the same play screen is passed over; a new round counts once some other
        // screen has waited in between.
        if (name == "play" && previous != "play") found.push_back(&sight);
        previous = name;
    }
    return found;
}

// The faces as the play screen shows them, cell 1 to 16.
BoardLetters lettersShown(const Screen& screen) {
    BoardLetters letters;
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        // Cells count from 0 here: cell 6 is in the second row and third column of the board, at
        // screen row 4 + 4 * 1 = 8 and column 5 + 6 * 2 = 17.
        const int row = 4 + 4 * (cell / 4);
        const int column = 5 + 6 * (cell % 4);
        std::string& face = letters[std::size_t(cell)];
        face = std::string(1, static_cast<char>(screen.at(row, column).ch));
        // The one face of two letters takes two columns, so the "u" is read from the column to the
        // right.
        if (face == "Q" && screen.at(row, column + 1).ch == 'u') face += 'u';
    }
    return letters;
}

// The boards a game seeded at START_OF_DAY must lay when its rounds are
// shuffled at `moments`: one number for the title, then before every round
// `startKeyCode` numbers and the two of a plain draw, then the shuffle.
std::vector<BoardLetters> expectedBoards(int startKeyCode, const std::vector<Duration>& moments) {
    testing::Rig rig(testing::StartOfDay{START_OF_DAY});
    rig.console.seedRandom(rig.console.secondsSinceMidnight());
    // The title's single number is drawn once, outside the loop, since later rounds don't go back
    // to the title.
    rig.console.nextRandom();
    DieTable dice;
    loadDieTable(dice);
    std::vector<BoardLetters> boards;
    for (const Duration moment : moments) {
        // Moments count from the start of the run, so only the time still missing is waited. The
        // clock has to agree with the game's before the shuffle draws.
        rig.console.pause(moment - rig.platform.elapsed());
        // For the key "A", code 65, this discards 67 numbers before each board.
        for (int i = 0; i < startKeyCode + 2; ++i) rig.console.nextRandom();
        Board board;
        shuffleBoard(rig.console, dice, board);
        boards.push_back(board.cellText);
    }
    return boards;
}

// A status of -1 means that no end status was obtained, so it can't be mistaken for a normal end
// with 0.
struct GameRun {
    int status = -1;
    std::vector<Sight> sights;
    std::size_t answersLeft = 0;
};

GameRun playGame(const Answers& answers) {
    testing::Rig rig(testing::StartOfDay{START_OF_DAY});
    PlayerAtKeyboard player(rig.platform, answers.keys);
    GameRun run;
    // The end of the program is caught here, so the sights and the unused keys can still be read
    // afterwards.
    run.status = testing::endStatus([&] { runGame(rig.console); }).value_or(-1);
    run.sights = rig.platform.sights();
    run.answersLeft = player.answersLeft();
    return run;
}

// The game's score file is named without a folder, so each test works in a scratch directory.
class GameFlow : public testing::InScratchDirectory {};

TEST_F(GameFlow, TitleAndRegistrationComeOnceAndEveryRoundIsAnnouncedByGetReady) {
    Answers answers = opening("A", {"ABC"});
    roundKeys(answers, {"10"}, "N");
    roundKeys(answers, {"5"}, "Q");
    const GameRun run = playGame(answers);

    const std::vector<std::string> expected = {
        "title", "registration",                                                //
        "get ready", "play", "time's up", "last board", "score entry", "totals",  //
        "get ready", "play", "time's up", "last board", "score entry", "totals",
    };
    EXPECT_EQ(screenOrder(run.sights), expected);
    EXPECT_EQ(run.status, 0);
    // No key left over means the game asked for as many keys as the script holds.
    EXPECT_EQ(run.answersLeft, 0u);

    std::vector<int> getReadyBackgrounds;
    for (const Sight& sight : run.sights) {
        if (sight.bell) continue;  // the waits only
        if (screenName(sight.screen) == "get ready") getReadyBackgrounds.push_back(sight.screen.at(1, 1).bg);
    }
    // Guards front() and back() below, which must not be called on an empty vector.
    ASSERT_FALSE(getReadyBackgrounds.empty());
    EXPECT_EQ(getReadyBackgrounds.front(), 2) << "cleared in the registration's colours";
    EXPECT_EQ(getReadyBackgrounds.back(), 0) << "cleared in the totals screen's colours";
}

TEST_F(GameFlow, OnlyQEndsTheGameAtTheQuitPrompt) {
    struct Case {
        const char* name;
        std::string key;
        int rounds;
    };
    const Case cases[] = {
        {"Q", "Q", 1},          {"q", "q", 1},      {"N", "N", 2},   {"blank", " ", 2},
        {"Enter", "\r", 2},     {"Escape", "\x1b", 2}, {"F1", F1_KEY, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answers answers = opening("A", {"ABC"});
        roundKeys(answers, {"1"}, c.key);
        // A key that doesn't quit leads into another round, which needs its own answers and a Q to
        // finish the game.
        if (c.rounds == 2) roundKeys(answers, {"1"}, "Q");
        const GameRun run = playGame(answers);

        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.answersLeft, 0u);
        const std::vector<std::string> order = screenOrder(run.sights);
        EXPECT_EQ(std::count(order.begin(), order.end(), "play"), c.rounds);
        EXPECT_EQ(order.back(), "totals");
    }
}

TEST_F(GameFlow, TotalsCarryOverFromRoundToRound) {
    Answers answers = opening("A", {"ABC", "XY"});
    roundKeys(answers, {"12", "5"}, "N");
    roundKeys(answers, {"30", "-2.5"}, "Q");
    const GameRun run = playGame(answers);

    ASSERT_EQ(run.status, 0);
    // 12 + 30 = 42 and 5 - 2.5 = 2.5: a negative score is subtracted, and the initials "XY" are
    // padded to three characters.
    EXPECT_EQ(testing::fileBytes("LEXUMO91.DAT"), "\"ABC\",42\r\n\"XY \",2.5\r\n");
    const std::vector<const Sight*> plays = playScreens(run.sights);
    ASSERT_EQ(plays.size(), 2u);
    // The second round's play screen must show the totals after round one, before the second
    // scores are entered.
    const std::string secondPanel = testing::screenText(plays[1]->screen);
    EXPECT_NE(secondPanel.find("ABC = 12"), std::string::npos) << secondPanel;
    EXPECT_NE(secondPanel.find("XY  = 5"), std::string::npos) << secondPanel;
}

// The boards show that the generator was drawn in the game's order, before
// the second round as before the first.
TEST_F(GameFlow, BoardsFollowTheStartKeysDrawsBeforeEveryRound) {
    struct Case {
        const char* name;
        std::string key;
        int code;
    };
    // The code sets the number of draws: F1 counts as 0 and leaves only the two fixed ones, and
    // "a" draws 32 more than "A".
    const Case cases[] = {{"A", "A", 65}, {"F1", F1_KEY, 0}, {"a", "a", 97}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answers answers = opening(c.key, {"ABC"});
        roundKeys(answers, {"1"}, "N");
        roundKeys(answers, {"1"}, "Q");
        const GameRun run = playGame(answers);

        const std::vector<const Sight*> plays = playScreens(run.sights);
        ASSERT_EQ(plays.size(), 2u);
        // The moments are taken from the run itself, so the model shuffles at the times when the
        // game did.
        const std::vector<BoardLetters> expected = expectedBoards(c.code, {plays[0]->at, plays[1]->at});
        EXPECT_EQ(lettersShown(plays[0]->screen), expected[0]);
        EXPECT_EQ(lettersShown(plays[1]->screen), expected[1]);
    }
}

TEST_F(GameFlow, OnePlayerLeavesTheOtherSlotsUnregistered) {
    Answers answers = opening("A", {"xy"});
    roundKeys(answers, {"7"}, "N");
    roundKeys(answers, {"3"}, "q");
    // Calls the game's steps one by one on the same records, in the order start-up, opening
    // screens, rounds, so the roster can be checked between them.
    testing::Rig rig(testing::StartOfDay{START_OF_DAY});
    PlayerAtKeyboard player(rig.platform, answers.keys);
    GameRecords game;

    startUp(rig.console, game);
    for (int i = 1; i <= MAX_PLAYERS; ++i) EXPECT_EQ(game.roster.slot(i).initials, "???");
    EXPECT_EQ(rig.console.width(), NARROW_COLUMNS);

    showOpeningScreens(rig.console, game);
    EXPECT_EQ(game.startKeyCode, 65);
    EXPECT_EQ(game.roster.count, 1);
    EXPECT_EQ(game.roster.slot(1).initials, "XY ");

    playRound(rig.console, game);
    EXPECT_EQ(game.roster.slot(1).total, 7.0f);
    for (int i = 2; i <= MAX_PLAYERS; ++i) {
        EXPECT_EQ(game.roster.slot(i).initials, "???");
        EXPECT_EQ(game.roster.slot(i).total, 0.0f);
    }

    // The records live outside the ended call, so the total can still be read: 7 + 3 = 10 shows
    // that the last score was added before the end.
    EXPECT_EQ(testing::endStatus([&] { playRound(rig.console, game); }), 0) << "the game went on after q";
    EXPECT_EQ(game.roster.slot(1).total, 10.0f);
    EXPECT_EQ(game.roster.count, 1);
}

}  // namespace
}  // namespace lexumo
