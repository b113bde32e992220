// The game on the naive platform: "naive_lexumo91 spin" or
// "naive_lexumo91 tick-poll".
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "console/console.h"
#include "console/program_end.h"
#include "game/game_flow.h"
#include "naive_platform.h"

int main(int argc, char** argv) {
    using lexumo::bench::NaiveWait;
    // No argument gives an empty mode, which ends in the usage message and status 2.
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode != "spin" && mode != "tick-poll") {
        std::fprintf(stderr, "usage: naive_lexumo91 spin|tick-poll\n");
        return 2;
    }
    try {
        lexumo::bench::NaivePlatform platform(mode == "spin" ? NaiveWait::Spin : NaiveWait::TickPoll,
                                              STDOUT_FILENO);
        lexumo::Console console(platform);
        lexumo::runGame(console);
    } catch (const lexumo::ProgramEnd& end) {
        // The exception carries the exit status out of the game; by now unwinding has destroyed
        // the console and then the platform, whose destructor gives the terminal back its
        // settings.
        return end.status;
    }
}
