// lexumo91: the game in the terminal. The window and the share are handed
// over to lexumo91-display (lexumo91_display_main.cpp), so this program
// links neither.
#include "console/console.h"
#include "console/terminal/terminal.h"
#include "game/display_hand_over.h"
#include "game/game_flow.h"
#include "game/program.h"

int main(int argc, char** argv) {
    return lexumo::runProgram(argc, argv, [argv](const lexumo::Options& options) {
        if (lexumo::needsDisplay(options)) {
            return lexumo::handOverToDisplay(argv, options);
        }
        return lexumo::playToTheEnd([] {
            lexumo::TerminalPlatform platform;
            lexumo::Console console(platform);
            lexumo::runGame(console);
        });
    });
}
