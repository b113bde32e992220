#pragma once

#include "console/console.h"
#include "players/roster.h"

namespace lexumo {

void registerPlayers(Console& console, PlayerRoster& roster);

}  // namespace lexumo
