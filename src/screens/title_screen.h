#pragma once

#include "console/console.h"
#include "screens/block_art.h"

namespace lexumo {

// Returns startKeyCode: the first character code of the key that left it.
int showTitleScreen(Console& console, const BlockArt& art);

}  // namespace lexumo
