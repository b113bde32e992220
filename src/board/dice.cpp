#include "board/dice.h"

#include <string_view>

namespace lexumo {

namespace {

// The sixteen dice, faces 1 to 6 each, in the order the table is loaded.
constexpr std::string_view DICE_LIST[DIE_COUNT * FACE_COUNT] = {
    "P", "H", "N", "S", "I", "E",   //
    "L", "R", "W", "G", "U", "I",   //
    "A", "I", "O", "A", "C", "T",   //
    "J", "A", "B", "O", "Qu", "M",  //
    "P", "D", "C", "M", "A", "E",   //
    "O", "D", "U", "N", "K", "T",   //
    "X", "F", "B", "R", "I", "O",   //
    "W", "N", "S", "D", "O", "E",   //
    "S", "R", "C", "L", "A", "E",   //
    "E", "S", "U", "T", "L", "P",   //
    "O", "H", "A", "S", "R", "M",   //
    "L", "U", "K", "E", "Y", "G",   //
    "V", "G", "T", "N", "E", "I",   //
    "T", "B", "Y", "L", "A", "I",   //
    "F", "E", "H", "I", "E", "Y",   //
    "A", "D", "E", "N", "V", "Z",   //
};

// The two-digit number at `start` (counted from 0) of a "hh:mm:ss" text.
int twoDigits(const std::string& clock, std::size_t start) {
    return (clock[start] - '0') * 10 + (clock[start + 1] - '0');
}

// Whole part of r x n, formed exactly; r is below 1, so the result is below n.
int scaled(float r, int n) {
    return static_cast<int>(static_cast<double>(r) * n);
}

}  // namespace

void loadDieTable(DieTable& dice) {
    const std::string_view* item = DICE_LIST;
    for (auto& die : dice.faces) {
        for (auto& face : die) {
            face = *item++;
        }
    }
}

const std::string& faceText(const DieTable& dice, int die, int face) {
    return dice.faces[die - 1][face - 1];
}

// The die is drawn before the face, always both.
DieDraw drawDie(Console& console) {
    const int die = scaled(console.nextRandom(), DIE_COUNT) + 1;
    const int face = scaled(console.nextRandom(), FACE_COUNT) + 1;
    return DieDraw{die, face};
}

// Stirs the generator by the time of day before drawing: minutes from one
// reading of the clock, seconds from a second reading, and the whole part of
// (minutes + seconds) / 4 values thrown away.
DieDraw drawDieStirred(Console& console) {
    const int minutes = twoDigits(console.clockText(), 3);
    const int seconds = twoDigits(console.clockText(), 6);
    discardRandom(console, (minutes + seconds) / 4);
    return drawDie(console);
}

void discardRandom(Console& console, int count) {
    for (int i = 0; i < count; ++i) {
        console.nextRandom();
    }
}

}  // namespace lexumo
