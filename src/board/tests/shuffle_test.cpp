#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "board/dice.h"
#include "board/shuffle.h"
#include "console/testing/rig.h"
#include "scripted_random.h"

namespace lexumo {
namespace {

constexpr int TEN_O_CLOCK = 10 * 60 * 60 * 100;  // minutes and seconds 0: no stirring
constexpr int TEN_O_THREE_O_FOUR = TEN_O_CLOCK + (3 * 60 + 4) * 100;  // one value stirred

class ShuffleTest : public ::testing::Test {
protected:
    ShuffleTest() { loadDieTable(dice); }
    DieTable dice;
    Board board;
};

TEST_F(ShuffleTest, LaysEveryDieOnceWithOneOfItsOwnFaces) {
    struct Case {
        double seed;
        int timeOfDay;
    };
    const Case cases[] = {
        {0.0, TEN_O_CLOCK},
        {36000.0, TEN_O_CLOCK},
        {43210.57, TEN_O_THREE_O_FOUR},
        {86399.99, TEN_O_CLOCK + (59 * 60 + 59) * 100},
    };
    for (const Case& c : cases) {
        testing::Rig rig(testing::StartOfDay{c.timeOfDay});
        rig.console.seedRandom(c.seed);
        shuffleBoard(rig.console, dice, board);

        std::array<int, CELL_COUNT> sorted = board.cellDie;
        std::sort(sorted.begin(), sorted.end());
        std::array<int, CELL_COUNT> allDice;
        std::iota(allDice.begin(), allDice.end(), 1);
        EXPECT_EQ(sorted, allDice) << "seed " << c.seed;
        for (int cell = 0; cell < CELL_COUNT; ++cell) {
            const auto& faces = dice.faces[board.cellDie[cell] - 1];
            EXPECT_NE(std::find(faces.begin(), faces.end(), board.cellText[cell]), faces.end())
                << "seed " << c.seed << " cell " << cell + 1;
        }
    }
}

TEST_F(ShuffleTest, DiceDrawnInOrderFillTheCellsInOrder) {
    testing::Rig rig(testing::StartOfDay{TEN_O_CLOCK});
    ScriptedRandom random;
    for (int die = 1; die <= DIE_COUNT; ++die) random.pushDraw(die, die % FACE_COUNT + 1);
    rig.console.useRandom(random);

    shuffleBoard(rig.console, dice, board);

    for (int cell = 1; cell <= CELL_COUNT; ++cell) {
        EXPECT_EQ(board.cellDie[cell - 1], cell);
        EXPECT_EQ(board.cellText[cell - 1], faceText(dice, cell, cell % FACE_COUNT + 1));
    }
    EXPECT_EQ(random.left(), 0u);
}

// Every attempt, rejected or not, is a stirred draw of its own: at 10:03:04
// each one throws away one value before its die and face.
TEST_F(ShuffleTest, ARejectedDrawTakesItsFaceWithIt) {
    testing::Rig rig(testing::StartOfDay{TEN_O_THREE_O_FOUR});
    ScriptedRandom random;
    auto stirredDraw = [&random](int die, int face) {
        random.push(0.999f);  // the value the stirring throws away
        random.pushDraw(die, face);
    };
    stirredDraw(4, 5);  // cell 1: "Qu"
    stirredDraw(4, 1);  // die 4 again, with another face: rejected
    stirredDraw(4, 5);  // and again with the face it shows: rejected
    stirredDraw(7, 1);  // cell 2: "X"
    stirredDraw(7, 2);  // rejected: "F" must not show
    for (int die : {1, 2, 3, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15}) stirredDraw(die, 3);
    stirredDraw(1, 1);  // every die but 16 is laid: rejected
    stirredDraw(16, 6);  // last cell: "Z"
    rig.console.useRandom(random);

    shuffleBoard(rig.console, dice, board);

    EXPECT_EQ(board.cellText[0], "Qu");
    EXPECT_EQ(board.cellDie[1], 7);
    EXPECT_EQ(board.cellText[1], "X");
    EXPECT_EQ(board.cellDie[2], 1);
    EXPECT_EQ(board.cellText[2], "N");
    EXPECT_EQ(board.cellDie[15], 16);
    EXPECT_EQ(board.cellText[15], "Z");
    EXPECT_EQ(std::count(board.cellText.begin(), board.cellText.end(), "F"), 0);
    EXPECT_EQ(random.left(), 0u);
}

}  // namespace
}  // namespace lexumo
