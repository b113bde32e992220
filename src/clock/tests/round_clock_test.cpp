/*
 * Plays whole rounds on a headless console and checks them against the recorded waits and bells.
 * Each test queues its keys at fixed moments, lets playRound run to the end, then cuts the record
 * into stretches by time: the round before ROUND_END, the time's-up sequence after it. Screens are
 * compared with stored pictures, filled in with the fixture's letters, score line and stars.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "board/play_screen.h"
#include "clock/round_clock.h"
#include "console/testing/picture.h"
#include "console/testing/recording_platform.h"
#include "console/testing/rig.h"
#include "records/block_art.h"

namespace lexumo {
namespace {

using std::chrono::seconds;
using testing::Picture;
using testing::readPicture;
using testing::showsPicture;
using testing::Sight;
using namespace std::string_literals;

// Tick n of the round clock: n periods of 109 system ticks at 18.2065 a second.
Duration tickMoment(int n) {
    // Tick 1 falls at about 5.987 s, not at 6, and tick 30 at about 179.606 s; the cast cuts off
    // what is finer than a Duration.
    return std::chrono::duration_cast<Duration>(
        std::chrono::duration<double>(n * 109 / 18.2065));
}

void expectNear(Duration actual, Duration expected, const std::string& what) {
    // An exact match is not asked, since tickMoment works in floating point; a difference of a
    // full millisecond already fails.
    EXPECT_LT(std::chrono::abs(actual - expected), std::chrono::milliseconds(1)) << what;
}

const Duration TIME_UP = tickMoment(30);
// Where the round's waits end and the time's-up sequence's begin.
const Duration ROUND_END = TIME_UP - std::chrono::milliseconds(1);

// A round from the play screen on, with one player and a board with "Qu".
class RoundClockTest : public testing::OnHeadlessConsole {
protected:
    RoundClockTest() {
        // Without this the platform has no console to ask, and keysWaiting is recorded as 0 at
        // each wait.
        platform.watch(console);
        buildBlockArt(art);
        const char* const letters[CELL_COUNT] = {"Qu", "I", "E", "T", "S", "N", "O", "W",
                                                 "L",  "A", "R", "K", "M", "P", "D", "Y"};
        for (int cell = 0; cell < CELL_COUNT; ++cell) {
            board.cellText[cell] = letters[cell];
            board.cellDie[cell] = cell + 1;
        }
        roster.count = 1;
        roster.slot(1).initials = "ABC";
        console.setTextWidth(NARROW_COLUMNS);
        console.setColors(1, 2);
    }

    void typeAt(Duration after, const std::string& key) { platform.typeAt(after, key); }

    // Starting the clock draws nothing, so the screen comes first. The last call returns only
    // after both prompts have had their key, so a test must queue two keys beforehand.
    void playRound() {
        drawPlayScreen(console, board, roster, art);
        startRoundClock(console, clock, board, art);
        waitForRoundEnd(console, clock);
    }

    // Takes `from` in and leaves `to` out, so neighbouring stretches share no wait; bells are
    // skipped.
    std::vector<Sight> waitsBetween(Duration from, Duration to) const {
        std::vector<Sight> found;
        for (const Sight& sight : platform.sights()) {
            if (!sight.bell && sight.at >= from && sight.at < to) found.push_back(sight);
        }
        return found;
    }

    // The play screen of the round with `stars` in the clock bar.
    Picture playPicture(int stars) const {
        Picture picture = readPicture("board/play");
        for (int cell = 0; cell < CELL_COUNT; ++cell) {
            // Cell 6, the "O", lands in row 4 + 4 * 1 = 8, column 5 + 6 * 2 = 17.
            picture.put(4 + 4 * (cell / 4), 5 + 6 * (cell % 4), board.cellText[cell], 0, 2);
        }
        picture.put(6, 28, "ABC = 0 ", 10, 2);
        // Star 1 stands at column 35 and star 29 at column 7.
        for (int n = 1; n <= stars; ++n) picture.put(21, 36 - n, "*", 14, 0);
        return picture;
    }

    // The last board: the grid one row higher than on the play screen, the
    // same letters in it.
    void expectLastBoard(const Screen& screen) {
        Picture picture = readPicture("clock/last_board");
        for (int cell = 0; cell < CELL_COUNT; ++cell) {
            picture.put(3 + 4 * (cell / 4), 5 + 6 * (cell % 4), board.cellText[cell], 15, 2);
        }
        EXPECT_TRUE(showsPicture(screen, picture));
    }

    BlockArt art;
    Board board;
    PlayerRoster roster;
    RoundClock clock;
};

// Between ticks the round waits with the cursor at (23, 12); tick n writes a
// star at column 36 - n, and column 6 never gets one.
TEST_F(RoundClockTest, OneStarPerTickFromRightToLeft) {
    typeAt(TIME_UP + seconds(1), "a");
    typeAt(TIME_UP + seconds(2), "b");
    playRound();

    const std::vector<Sight> round = waitsBetween(Duration::zero(), ROUND_END);
    // One wait before each of the thirty ticks: the first at time zero with an empty bar, the last
    // after tick 29.
    ASSERT_EQ(round.size(), 30u);
    for (int ticks = 0; ticks < 30; ++ticks) {
        const Sight& sight = round[ticks];
        const std::string when = "after tick " + std::to_string(ticks);
        expectNear(sight.at, tickMoment(ticks), when);
        ASSERT_TRUE(sight.deadline) << when;
        expectNear(*sight.deadline, tickMoment(ticks + 1), when);
        EXPECT_EQ(sight.cursorRow, 23) << when;
        EXPECT_EQ(sight.cursorColumn, 12) << when;
        EXPECT_EQ(sight.description.kind, ScreenKind::Round) << when;
        ASSERT_TRUE(sight.description.clock) << when;
        EXPECT_TRUE(showsPicture(sight.screen, playPicture(ticks))) << when;
    }
    const ScreenDescription& meaning = round.back().description;
    // Headless time starts at Instant{}, and drawing the play screen takes none of it, so the
    // round starts at zero.
    EXPECT_EQ(meaning.clock->started, Instant{});
    expectNear(meaning.clock->interval, tickMoment(1), "the clock's interval");
}

TEST_F(RoundClockTest, TimeUpRingsFiveBellsThenShowsTheLastBoard) {
    typeAt(TIME_UP + seconds(10), "x");
    typeAt(TIME_UP + seconds(20), "Q");
    playRound();

    int bells = 0;
    for (const Sight& sight : platform.sights()) {
        if (!sight.bell) continue;
        ++bells;
        expectNear(sight.at, TIME_UP, "bell");
        // A bell's sight holds the screen last shown, so the cleared screen must have been shown
        // before the bells, ahead of the prompt's text.
        EXPECT_TRUE(showsPicture(sight.screen, testing::clearedPicture(NARROW_COLUMNS, 14, 0))) << "bell";
    }
    EXPECT_EQ(bells, 5);

    const Picture timeUpPicture = readPicture("clock/time_up");
    // Starts a millisecond early, so that a wait rounded to just before TIME_UP still counts.
    const std::vector<Sight> timeUp = waitsBetween(ROUND_END, TIME_UP + seconds(10));
    ASSERT_FALSE(timeUp.empty());
    for (const Sight& sight : timeUp) {
        EXPECT_TRUE(showsPicture(sight.screen, timeUpPicture));
        EXPECT_EQ(sight.description.kind, ScreenKind::TimeUp);
        EXPECT_FALSE(sight.description.clock);
    }

    const std::vector<Sight> lastBoard = waitsBetween(TIME_UP + seconds(10), TIME_UP + seconds(20));
    ASSERT_FALSE(lastBoard.empty());
    for (const Sight& sight : lastBoard) {
        expectLastBoard(sight.screen);
        EXPECT_EQ(sight.cursorRow, 22);
        EXPECT_EQ(sight.cursorColumn, 15);
        EXPECT_EQ(sight.description.kind, ScreenKind::LastBoard);
    }

    EXPECT_TRUE(waitsBetween(TIME_UP + seconds(20), Duration::max()).empty());
    expectNear(platform.elapsed(), TIME_UP + seconds(20), "end of the sequence");
    EXPECT_EQ(clock.starColumn, CLOCK_END);
    EXPECT_EQ(console.foreground(), 1);
    EXPECT_EQ(console.background(), 2);
    EXPECT_EQ(console.border(), 3);
}

// Keys typed during the round stay waiting, do not stop the clock, and
// answer both waits of the time's-up sequence at once.
TEST_F(RoundClockTest, KeysTypedDuringTheRoundAnswerBothWaits) {
    typeAt(seconds(10), "a");
    // The s suffix keeps the leading zero byte; a plain literal would end there and give an empty
    // key.
    typeAt(seconds(100), "\0;"s);
    playRound();

    const std::vector<Sight> round = waitsBetween(Duration::zero(), ROUND_END);
    for (const Sight& sight : round) {
        // Counts keys, not characters, so the two-character key adds one: 0 before 10 s, 1 until
        // 100 s, then 2.
        const std::size_t typed = sight.at >= seconds(100) ? 2 : sight.at >= seconds(10) ? 1 : 0;
        EXPECT_EQ(sight.keysWaiting, typed) << "at " << sight.at.count();
    }
    EXPECT_TRUE(showsPicture(round.back().screen, playPicture(29)));

    // Both prompts found a key queued, so neither had to wait, yet the bells and the last board
    // still came.
    EXPECT_TRUE(waitsBetween(ROUND_END, Duration::max()).empty());
    expectNear(platform.elapsed(), TIME_UP, "end of the sequence");
    EXPECT_EQ(console.keysWaiting(), 0u);
    EXPECT_EQ(platform.bells(), 5);
    expectLastBoard(console.screen());
}

TEST_F(RoundClockTest, OneKeyTypedDuringTheRoundSkipsTheFirstPrompt) {
    typeAt(seconds(50), " ");
    typeAt(TIME_UP + seconds(5), "\r");
    playRound();

    // The space answers the first prompt at once, so even the first wait after the round shows the
    // last board, which stays until the return key.
    const std::vector<Sight> after = waitsBetween(ROUND_END, Duration::max());
    ASSERT_FALSE(after.empty());
    expectNear(after.front().at, TIME_UP, "first wait after time's up");
    for (const Sight& sight : after) expectLastBoard(sight.screen);
    expectNear(platform.elapsed(), TIME_UP + seconds(5), "end of the sequence");
}

}  // namespace
}  // namespace lexumo
