// One round on the real terminal platform, from the play screen to the key
// after "PRESS ANY KEY TO ENTER SCORES", that tells the moment its round
// clock started: "start <steady clock nanoseconds>" on descriptor 3, so
// that the reader of the terminal can set each star's arrival against the
// ticker's own schedule.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "board/play_screen.h"
#include "board/shuffle.h"
#include "clock/round_clock.h"
#include "console/console.h"
#include "console/program_end.h"
#include "console/terminal/terminal.h"
#include "game/game_flow.h"

namespace {

constexpr int START_FD = 3;

void tellStart(lexumo::Instant start) {
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    const std::string line = "start " + std::to_string(nanoseconds) + "\n";
    [[maybe_unused]] const ssize_t written = write(START_FD, line.data(), line.size());
    close(START_FD);
}

}  // namespace

int main() {
    try {
        lexumo::TerminalPlatform platform;
        lexumo::Console console(platform);
        lexumo::GameRecords game;
        lexumo::startUp(console, game);
        game.roster.count = 1;
        game.roster.slot(1).initials = "ABC";
        lexumo::shuffleBoard(console, game.dice, game.board);
        lexumo::drawPlayScreen(console, game.board, game.roster, game.art);
        const lexumo::Instant start = platform.now();
        lexumo::startRoundClock(console, game.clock, game.board, game.art);
        tellStart(start);
        lexumo::waitForRoundEnd(console, game.clock);
    } catch (const lexumo::ProgramEnd& end) {
        return end.status;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "round_probe: %s\n", failure.what());
        return 1;
    }
}
