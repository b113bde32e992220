#pragma once

#include <string_view>

#include "console/console.h"
#include "records/roster.h"

namespace lexumo {

constexpr std::string_view COUNT_PROMPT = "HOW MANY PEOPLE ARE PLAYING";
constexpr std::string_view INITIALS_PROMPT = "INITIALS OF PLAYER #";

// The count screen until a count of 1-7 is typed, then each player's
// initials, in 15 on 2, which stays in force; sets the roster's count and
// initials and leaves the cursor at the start of the row below the last
// entry.
void registerPlayers(Console& console, PlayerRoster& roster);

}  // namespace lexumo
