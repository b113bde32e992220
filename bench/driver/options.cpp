/*
 * Turns the command line into an Options value: the scenario first, then name and value pairs up
 * to "--", then the program with its arguments. Fields without an option keep their defaults, and
 * a repeated option keeps its last value.
 */
#include "options.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace lexumo::bench {

Options parseOptions(int argc, char** argv) {
    Options options;
    if (argc < 2) throw std::runtime_error("usage: pty_bench SCENARIO [options] -- PROGRAM [ARGUMENTS...]");
    options.scenario = argv[1];
    int i = 2;
    // With "echo --rows 25 -- game x" i goes from 2 to 4 and stops there, and the next loop starts
    // at 5. Without a "--" no command is collected, which throws below.
    for (; i < argc && std::strcmp(argv[i], "--") != 0; i += 2) {
        if (i + 1 >= argc) throw std::runtime_error(std::string("no value for ") + argv[i]);
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--rows") options.rows = std::atoi(value);
        else if (name == "--cols") options.columns = std::atoi(value);
        else if (name == "--players") options.players = std::atoi(value);
        else if (name == "--runs") options.runs = std::atoi(value);
        else if (name == "--seconds") options.seconds = std::atoi(value);
        else if (name == "--dir") options.dir = value;
        else if (name == "--log") options.log = value;
        else if (name == "--record") options.record = value;
        else if (name == "--text") options.text = value;
        else if (name == "--term") options.term = value;
        else if (name == "--round-only") options.roundOnly = std::strcmp(value, "1") == 0;
        else throw std::runtime_error("unknown option " + name);
    }
    for (++i; i < argc; ++i) options.command.push_back(argv[i]);
    if (options.command.empty()) throw std::runtime_error("no program given after --");
    // setupOf drops this closing null again.
    options.command.push_back(nullptr);
    return options;
}

}  // namespace lexumo::bench
