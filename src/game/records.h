#pragma once

#include <array>
#include <string>

namespace lexumo {

constexpr int MAX_PLAYERS = 7;
constexpr int INITIALS_LENGTH = 3;
constexpr float TOTAL_CAP = 99999.0f;

struct Player {
    std::string initials = "???";
    float roundScore = 0.0f;
    float total = 0.0f;
};

// The players of the run: count set once by the registration, slots 1-7.
struct PlayerRoster {
    int count = 0;
    std::array<Player, MAX_PLAYERS> slots;

    Player& slot(int i) { return slots[i - 1]; }
    const Player& slot(int i) const { return slots[i - 1]; }
};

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

// The fixed strings of glyph 177, blanks and asterisks the screens draw with.
struct BlockArt {
    std::string SHADE_RULE_28;
    std::string STAR_RULE_18;
    std::string STAR_RULE_32;
    std::string SHADE_RULE_24;
    std::string SHADE_RULE_20;
    std::string SHADE_RULE_16;
    std::string SHADE_RULE_12;
    std::string SHADE;
    std::string SHADE_COMB_9;
    std::string GRID_RULE;
    std::string CELL_LEAD;
    std::string GRID_SPACER;
    std::string COMB_HEAD_2;
    std::string COMB_HEAD_4;
    std::string COMB_TAIL_4;
    std::string COMB_HEAD_5;
    std::string COMB_HEAD_6;
    std::string COMB_TAIL_6;
    std::string COMB_HEAD_7;
    std::string COMB_TAIL_7;
};

constexpr int TICK_SECONDS = 6;
constexpr int CLOCK_START = 36;
constexpr int CLOCK_END = 6;

struct RoundClock {
    int starColumn = CLOCK_START;
};

}  // namespace lexumo
