#pragma once

#include <string>

namespace lexumo {

// Thrown to end the program; it unwinds to main, which hands the terminal back
// and exits with `status`. After a fatal error report, `reason` says why in
// one line for standard error, since the report goes with the screen.
struct ProgramEnd {
    int status;
    std::string reason = {};
};

constexpr int EXIT_FATAL = 1;   // a fatal error report
constexpr int EXIT_BREAK = 130; // Ctrl-C, as a shell reports an interrupt

}  // namespace lexumo
