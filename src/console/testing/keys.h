#pragma once

#include <string>

namespace lexumo::testing {

// Keys as the console's pollKey gives them: one character, or a NUL and
// the PC scan code for a key that has no character.
inline const std::string ENTER_KEY = "\r";
inline const std::string ESCAPE_KEY = "\x1b";
inline const std::string BREAK_KEY = "\x03";  // Ctrl-C
inline const std::string F1_KEY("\0\x3b", 2);
inline const std::string UP_KEY("\0\x48", 2);

}  // namespace lexumo::testing
