#pragma once

#include <string>

#include "console/console.h"
#include "players/roster.h"

namespace lexumo {

constexpr const char* SCORE_FILE_NAME = "LEXUMO91.DAT";

// The file's bytes for the roster: one line per player, CR LF after each.
std::string scoreFileText(const PlayerRoster& roster);

// Replaces LEXUMO91.DAT in the current directory with the standings, whole
// or not at all; draws nothing unless it fails, when it reports the fatal
// error that ends the program. A fresh file renamed into place where that
// changes nothing else; the file itself written over where a rename would
// need rights or room the file does not, or would change what its other
// names or its owner see. A symbolic link of that name takes the
// standings to the file it leads to.
void writeScoreFile(Console& console, const PlayerRoster& roster);

}  // namespace lexumo
