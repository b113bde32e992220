#pragma once

#include <string>
#include <vector>

namespace lexumo::bench {

//   pty_bench SCENARIO [--rows R] [--cols C] [--players P] [--runs N]
//             [--seconds S] [--dir D] [--round-only 1] [--log FILE]
//             [--record FILE] [--text TEXT] [--term TYPE] -- PROGRAM [ARGUMENTS...]
struct Options {
    std::string scenario;
    int rows = 25;
    int columns = 80;
    int players = 1;
    int runs = 20;
    int seconds = 10;      // how long a key wait is watched
    bool roundOnly = false;  // the game ends by SIGTERM after the round
    std::string dir = ".";
    std::string log;     // where the program's whole output is kept, if anywhere
    std::string record;  // where the measured stretch is kept for bench/replay
    std::string text;    // what start-up waits for, if not the title's prompt
    std::string term = "xterm-256color";  // the terminal type the program is told
    std::vector<char*> command;
};

// Throws std::runtime_error with the usage on a wrong command line.
Options parseOptions(int argc, char** argv);

}  // namespace lexumo::bench
