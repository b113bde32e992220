#pragma once

#include <string_view>

#include "console/console.h"
#include "records/block_art.h"

namespace lexumo {

constexpr std::string_view TITLE_PROMPT = "PRESS ANY KEY TO START GAME";

// Clears the screen, draws one random number, then the frames, the title and
// the blinking prompt, and waits for a key with the cursor at row 24,
// column 29 and 31 on 0 in force. Returns startKeyCode: the first character code of
// the key that left it.
int showTitleScreen(Console& console, const BlockArt& art);

}  // namespace lexumo
