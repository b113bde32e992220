#pragma once

#include <string>

#include "console/console.h"
#include "records/roster.h"

namespace lexumo {

constexpr const char* SCORE_FILE_NAME = "LEXUMO91.DAT";

// The file's bytes for the roster: one line per player, CR LF after each.
std::string scoreFileText(const PlayerRoster& roster);

// Replaces LEXUMO91.DAT in the current directory with the standings, whole
// or not at all, through the console's file service; draws nothing unless
// it fails, when it reports the fatal error that ends the program.
void writeScoreFile(Console& console, const PlayerRoster& roster);

}  // namespace lexumo
