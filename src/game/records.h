#pragma once

#include "clock/round_clock.h"
#include "records/block_art.h"
#include "records/board.h"
#include "records/roster.h"

namespace lexumo {

// The shared records of the run: made at start-up, handed to every step.
struct GameRecords {
    PlayerRoster roster;
    DieTable dice;
    BlockArt art;
    Board board;
    RoundClock clock;
    int startKeyCode = 0;  // set once, by the key that leaves the title
    int rounds = 0;        // begun so far
};

}  // namespace lexumo
