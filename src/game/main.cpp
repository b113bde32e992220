#include <cstdio>
#include <cstdlib>
#include <exception>

#include "console/console.h"
#include "console/program_end.h"
#include "console/terminal/terminal.h"
#include "game/game_flow.h"

// The terminal is handed back before anything is reported: the platform
// lives inside the try block, so it is gone when a handler runs.
int main() {
    try {
        lexumo::TerminalPlatform platform;
        lexumo::Console console(platform);
        lexumo::runGame(console);
    } catch (const lexumo::ProgramEnd& end) {
        if (!end.reason.empty()) {
            std::fprintf(stderr, "lexumo91: %s\n", end.reason.c_str());
        }
        return end.status;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "lexumo91: %s\n", failure.what());
        return EXIT_FAILURE;
    } catch (...) {
        std::fprintf(stderr, "lexumo91: unexpected failure\n");
        return EXIT_FAILURE;
    }
}
