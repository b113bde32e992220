#pragma once

#include "console/console.h"
#include "players/roster.h"
#include "screens/block_art.h"

namespace lexumo {

void scoreRound(Console& console, PlayerRoster& roster, const BlockArt& art);

}  // namespace lexumo
