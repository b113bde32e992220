#pragma once

#include "console/console.h"
#include "game/records.h"

namespace lexumo {

// Seeds the generator, sets the 40-column screen and fills the records.
void startUp(Console& console, GameRecords& game);
// The title, the registration and the first get-ready screen.
void showOpeningScreens(Console& console, GameRecords& game);
// One round from the pre-round draws to the next get-ready screen; "Q" at
// the end of its scoring ends the program instead.
void playRound(Console& console, GameRecords& game);

// The whole game: start-up, the opening screens and the rounds. Ends only by
// throwing ProgramEnd.
[[noreturn]] void runGame(Console& console);

}  // namespace lexumo
