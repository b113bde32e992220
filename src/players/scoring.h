#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "records/block_art.h"
#include "records/roster.h"

namespace lexumo {

constexpr std::string_view QUIT_PROMPT = "PRESS 'Q' TO QUIT";
constexpr std::string_view PLAY_ON_PROMPT = "ANY OTHER TO PLAY";

// The rules and the points per word length, line by line as the 80-column
// screen shows them.
std::vector<std::string> rulesLines();
// The question for `player`'s points, as the screen puts it.
std::string scorePrompt(const Player& player);

// The rules and every player's points for the round in 80 columns, the
// totals written to the score file and shown in 40 columns until a key
// comes: Q ends the program; any other clears the screen in the 7 on 0 the
// change of width left, with the cursor at the top left.
void scoreRound(Console& console, PlayerRoster& roster, const BlockArt& art);

}  // namespace lexumo
