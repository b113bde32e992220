#pragma once

#include <array>
#include <string>

namespace lexumo {

constexpr int DIE_COUNT = 16;
constexpr int FACE_COUNT = 6;

// The sixteen dice, die first (1-16), face second (1-6).
struct DieTable {
    std::array<std::array<std::string, FACE_COUNT>, DIE_COUNT> faces;
};

struct DieDraw {
    int die = 1;
    int face = 1;
};

constexpr int CELL_COUNT = 16;

// Sixteen cells, row by row from the top left; cell k at index k - 1.
struct Board {
    std::array<std::string, CELL_COUNT> cellText;
    std::array<int, CELL_COUNT> cellDie{};
};

}  // namespace lexumo
