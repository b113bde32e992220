#pragma once

#include <functional>
#include <string>

#include "game/options.h"

namespace lexumo {

// What every lexumo91 program does around the game. Reads the command line:
// answers --help and --version and refuses a wrong command line itself, and
// hands the options of a command line to be played to `play`, whose status
// is the program's.
int runProgram(int argc, const char* const* argv, const std::function<int(const Options&)>& play);

// Reports `message` and the usage on standard error; gives `EXIT_USAGE`.
int usageError(const std::string& message);

// Runs `game` until it ends and gives the exit status its end asks for,
// with the reason, if any, on standard error. Whatever `game` holds (the
// terminal, the window, the share) is gone before anything is reported.
int playToTheEnd(const std::function<void()>& game);

}  // namespace lexumo
