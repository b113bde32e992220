#pragma once

#include "console/console.h"
#include "game/records.h"

namespace lexumo {

// What the screen at `step` means, from the game's records: adds the
// board, the players and their totals, the clock's stars, the prompt,
// whose turn it is and the rules to the console's part of `description`.
void describeStep(const GameRecords& game, const ScreenStep& step, ScreenDescription& description);

// The game's records describe every screen of the console for as long as
// this lives.
class DescribedBy {
public:
    DescribedBy(Console& console, const GameRecords& game);
    ~DescribedBy();
    DescribedBy(const DescribedBy&) = delete;
    DescribedBy& operator=(const DescribedBy&) = delete;

private:
    Console& console_;
};

}  // namespace lexumo
