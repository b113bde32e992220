#pragma once

#include "console/console.h"
#include "game/records.h"

namespace lexumo {

void scoreRound(Console& console, PlayerRoster& roster, const BlockArt& art);

}  // namespace lexumo
