#pragma once

#include "game/options.h"

namespace lexumo {

// The window and the share live in a program of their own, lexumo91-display,
// so that the game in the terminal loads none of their libraries.

// Whether `options` ask for the window or the share, or set something only
// they use.
bool needsDisplay(const Options& options);

// Replaces this program by lexumo91-display with the same arguments and
// environment, in the same process: its exit status, signals and terminal
// are this program's. It is looked for beside this program (the build tree),
// then where it is installed. Returns only when it cannot be run: the
// status after a one-line report that this lexumo91 has no window (or share).
int handOverToDisplay(char* const* argv, const Options& options);

}  // namespace lexumo
