#pragma once

#include "console/console.h"

namespace lexumo {

// The whole game: start-up, the opening screens and the rounds. Ends only by
// throwing ProgramEnd.
[[noreturn]] void runGame(Console& console);

}  // namespace lexumo
