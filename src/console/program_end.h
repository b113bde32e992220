#pragma once

namespace lexumo {

// Thrown to end the program; it unwinds to main, which hands the terminal back
// and exits with `status`.
struct ProgramEnd {
    int status;
};

constexpr int EXIT_FATAL = 1;   // a fatal error report
constexpr int EXIT_BREAK = 130; // Ctrl-C, as a shell reports an interrupt

}  // namespace lexumo
