#pragma once

#include "console/console.h"
#include "records/block_art.h"
#include "records/roster.h"

namespace lexumo {

// The rules and every player's points for the round in 80 columns, the
// totals written to the score file and shown in 40 columns until a key
// comes: Q ends the program; any other clears the screen in the 7 on 0 the
// change of width left, with the cursor at the top left.
void scoreRound(Console& console, PlayerRoster& roster, const BlockArt& art);

}  // namespace lexumo
