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

}  // namespace lexumo
