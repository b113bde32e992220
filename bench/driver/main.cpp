// Runs a program on a pseudo-terminal of its own, as a user's terminal would,
// and measures it from outside: when its output arrives, how many bytes it
// sends, what it costs in CPU, wake-ups and memory.
//
//   pty_bench SCENARIO [options] -- PROGRAM [ARGUMENTS...]
//
// The scenarios and options are in scenarios.h and options.h.
#include <cstdio>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>

#include "key_values.h"
#include "options.h"
#include "scenarios.h"

int main(int argc, char** argv) {
    using namespace lexumo::bench;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::map<std::string, void (*)(const Options&)> scenarios = {
        {"startup", runStartup}, {"idle", runKeyWait}, {"game", runGame},   {"echo", runEcho},
        {"bounce", runBounce},   {"probe", runProbe},  {"ticks", runTicks}, {"replay", runReplay},
        {"run", runToEnd},
    };
    try {
        const Options options = parseOptions(argc, argv);
        const auto scenario = scenarios.find(options.scenario);
        if (scenario == scenarios.end()) throw std::runtime_error("unknown scenario " + options.scenario);
        print("rows", static_cast<long long>(options.rows));
        print("cols", static_cast<long long>(options.columns));
        scenario->second(options);
    } catch (const std::exception& failure) {
        std::printf("error=%s\n", failure.what());
        return 1;
    }
}
