#include "clock/round_clock.h"

#include "board/play_screen.h"

namespace lexumo {

namespace {

constexpr int TIME_UP_BELLS = 5;

// Shows the prompt again before every poll until a key comes.
void waitWithPrompt(Console& console) {
    for (;;) {
        console.checkEvents();
        console.setColors(1, 2);
        console.moveCursor(14, 5);
        console.putLine(LAST_BOARD_PROMPT);
        if (!console.pollKey().empty()) {
            return;
        }
        console.idle();
    }
}

}  // namespace

void startRoundClock(Console& console, RoundClock& clock, const Board& board,
                     const BlockArt& art) {
    clock.starColumn = CLOCK_START;
    console.startTicker(TICK_SECONDS, [&console, &clock, &board, &art] {
        onClockTick(console, clock, board, art);
    });
}

// The thirtieth tick runs the whole time's-up sequence inside checkEvents;
// once it has, the wait is over and nothing more of it runs.
void waitForRoundEnd(Console& console, const RoundClock& clock) {
    for (;;) {
        console.checkEvents();
        if (clock.starColumn <= CLOCK_END) {
            return;
        }
        console.moveCursor(23, 12);
        console.idle();
    }
}

void onClockTick(Console& console, RoundClock& clock, const Board& board, const BlockArt& art) {
    --clock.starColumn;
    if (clock.starColumn > CLOCK_END) {
        console.moveCursor(21, clock.starColumn);
        console.setColors(14, 0);
        console.putLine("*");
        return;
    }
    runTimeUp(console, board, art);
}

// Keys typed during the round are still waiting and answer the two waits.
void runTimeUp(Console& console, const Board& board, const BlockArt& art) {
    console.stopTicker();
    console.clearScreen();
    console.markStep(ScreenKind::TimeUp);
    for (int i = 0; i < TIME_UP_BELLS; ++i) {
        console.ringBell();
    }
    console.moveCursor(12, 16);
    console.setColors(16, 7, 10);
    console.putLine("TIME'S UP");
    waitWithPrompt(console);
    console.clearScreen();
    console.markStep(ScreenKind::LastBoard);
    console.setColors(15, 2, 3);
    drawBoard(console, board, art, 1);
    console.moveCursor(20, 7);
    console.setColors(27, 8);
    console.putLine(SCORES_PROMPT);
    console.setColors(1, 2);
    waitKey(console, 22, 15);
}

}  // namespace lexumo
