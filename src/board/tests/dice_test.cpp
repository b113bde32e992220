/*
 * Checks the die table and the ways of drawing from it against hand-set random values and clock
 * times. Draws on the console's own generator are checked by running a second generator through
 * the expected number of values and comparing states, which catches one value too many or too few
 * even when die and face agree. This relies on both generators starting in the same state.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "board/dice.h"
#include "console/testing/rig.h"
#include "scripted_random.h"

namespace lexumo {
namespace {

// Time of day in hundredths of a second, as the rig and the platform clock take it: 10:03:04 is
// 36184 seconds, so 3618400.
constexpr int hundredths(int h, int m, int s, int cs = 0) {
    return ((h * 60 + m) * 60 + s) * 100 + cs;
}

// The order matters as well as the letters: a draw yields only numbers, so moving a die or a face
// changes what the same random values lay on the board.
TEST(DieTable, HoldsTheSixteenDiceInStoredOrder) {
    // One string per die, faces 1 to 6; "q" stands for "Qu".
    const char* const expected[DIE_COUNT] = {
        "PHNSIE", "LRWGUI", "AIOACT", "JABOqM", "PDCMAE", "ODUNKT", "XFBRIO", "WNSDOE",
        "SRCLAE", "ESUTLP", "OHASRM", "LUKEYG", "VGTNEI", "TBYLAI", "FEHIEY", "ADENVZ",
    };
    DieTable dice;
    loadDieTable(dice);
    for (int die = 1; die <= DIE_COUNT; ++die) {
        for (int face = 1; face <= FACE_COUNT; ++face) {
            const char letter = expected[die - 1][face - 1];
            const std::string text = letter == 'q' ? "Qu" : std::string(1, letter);
            EXPECT_EQ(faceText(dice, die, face), text) << "die " << die << " face " << face;
        }
    }
}

TEST(DrawDie, MapsEachValueToItsDieAndFace) {
    struct Case {
        float dieValue, faceValue;
        int die, face;
    };
    const float largest = 16777215.0f / 16777216.0f;  // the largest value below 1
    // The cases sit on the edges of the ranges. 1/16 * 16 is exactly 1 and gives die 2, not 1; the
    // largest value gives 15.99... and 5.99..., which must be cut to 15 and 5 and so stay at die
    // 16, face 6.
    const Case cases[] = {
        {0.0f, 0.0f, 1, 1},
        {largest, largest, 16, 6},
        {1.0f / 16.0f, 1.0f / 6.0f, 2, 2},
        {15.0f / 16.0f, 0.9f, 16, 6},
        {0.5f, 0.5f, 9, 4},
    };
    for (const Case& c : cases) {
        ScriptedRandom random;
        random.push(c.dieValue);
        random.push(c.faceValue);
        testing::Rig rig;
        rig.console.useRandom(random);
        const DieDraw draw = drawDie(rig.console);
        EXPECT_EQ(draw.die, c.die) << c.dieValue;
        EXPECT_EQ(draw.face, c.face) << c.faceValue;
        EXPECT_EQ(random.taken(), 2u);
    }
}

TEST(DiscardRandom, DrawsExactlyTheCount) {
    // A count of 0 must leave the generator untouched, which also shows that the rig's generator
    // starts out like a default one.
    for (int count : {0, 1, 65, 255}) {
        testing::Rig rig;
        Generator expected;
        for (int i = 0; i < count; ++i) expected.nextRandom();
        discardRandom(rig.console, count);
        EXPECT_EQ(rig.console.generator().state(), expected.state()) << count;
    }
}

// A stirred draw throws away the whole part of (minutes + seconds) / 4 values
// and then makes a plain draw.
TEST(DrawDieStirred, DiscardsByTheMinutesAndSecondsOfTheClock) {
    struct Case {
        int timeOfDay;
        int discarded;
    };
    // 10:03:04 gives 7 / 4 = 1 and 10:59:59 gives 118 / 4 = 29; the hours never count. In the last
    // two cases the half second rounds the clock's text up, and the carry at 10:59:59.50 turns 29
    // discarded values into none.
    const Case cases[] = {
        {hundredths(10, 0, 0), 0},      {hundredths(10, 0, 3), 0},
        {hundredths(10, 3, 4), 1},      {hundredths(10, 4, 4), 2},
        {hundredths(10, 30, 0), 7},     {hundredths(10, 59, 59), 29},
        {hundredths(23, 0, 3, 50), 1},  // read as 23:00:04
        {hundredths(10, 59, 59, 50), 0},  // read as 11:00:00
    };
    for (const Case& c : cases) {
        testing::Rig rig(testing::StartOfDay{c.timeOfDay});
        Generator plain;
        for (int i = 0; i < c.discarded; ++i) plain.nextRandom();
        const float dieValue = plain.nextRandom();
        const float faceValue = plain.nextRandom();

        const DieDraw draw = drawDieStirred(rig.console);

        EXPECT_EQ(rig.console.generator().state(), plain.state()) << c.timeOfDay;
        // Works out die and face afresh from the two values after the discarded ones, so a draw
        // that used the right count in the wrong order would still fail.
        EXPECT_EQ(draw.die, static_cast<int>(dieValue * 16.0) + 1);
        EXPECT_EQ(draw.face, static_cast<int>(faceValue * 6.0) + 1);
    }
}

TEST(DrawDieStirred, WithNothingToDiscardEqualsAPlainDraw) {
    testing::Rig stirred(testing::StartOfDay{hundredths(14, 0, 2)});
    testing::Rig plain(testing::StartOfDay{hundredths(14, 0, 2)});
    // Both consoles need the same seed for the comparison to hold. At 14:00:02 the stirring is 2 /
    // 4 = 0 values.
    stirred.console.seedRandom(12345.67);
    plain.console.seedRandom(12345.67);
    const DieDraw a = drawDieStirred(stirred.console);
    const DieDraw b = drawDie(plain.console);
    EXPECT_EQ(a.die, b.die);
    EXPECT_EQ(a.face, b.face);
    EXPECT_EQ(stirred.console.generator().state(), plain.console.generator().state());
}

// A clock that gives the listed times of day, one per reading.
class SteppingClock final : public Platform {
public:
    explicit SteppingClock(std::deque<int> readings) : readings_(std::move(readings)) {}
    Instant now() override { return Instant{}; }
    // The last reading stays in the list and repeats for further calls, so the list must start
    // with at least one entry.
    int hundredthsSinceMidnight() override {
        const int reading = readings_.front();
        if (readings_.size() > 1) readings_.pop_front();
        return reading;
    }
    void wait(const View&, std::optional<Instant>, std::vector<std::string>&) override {
        throw std::logic_error("a draw never waits");
    }
    void show(const View&) override {}
    void bell() override {}

private:
    std::deque<int> readings_;
};

// The clock turns from 10:00:59 to 10:01:00 between the two readings: the
// minutes of the first (00) and the seconds of the second (00) discard nothing.
TEST(DrawDieStirred, TakesMinutesFromTheFirstReadingAndSecondsFromTheSecond) {
    // The expected count is (0 + 0) / 4 = 0. Taking both parts from the first reading would
    // discard 59 / 4 = 14 values, and reading the seconds before the minutes (1 + 59) / 4 = 15.
    testing::RigOn<SteppingClock> turning(std::deque<int>{hundredths(10, 0, 59), hundredths(10, 1, 0)});
    drawDieStirred(turning.console);
    Generator plain;
    // Just the die and the face are drawn.
    plain.nextRandom();
    plain.nextRandom();
    EXPECT_EQ(turning.console.generator().state(), plain.state());
}

}  // namespace
}  // namespace lexumo
