#pragma once

#include "console/console.h"
#include "game/records.h"

namespace lexumo {

void registerPlayers(Console& console, PlayerRoster& roster);

}  // namespace lexumo
