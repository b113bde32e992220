#include "game/game_flow.h"

#include "board/dice.h"
#include "board/play_screen.h"
#include "board/shuffle.h"
#include "clock/round_clock.h"
#include "game/screen_meaning.h"
#include "players/registration.h"
#include "players/scoring.h"
#include "records/block_art.h"
#include "screens/get_ready.h"
#include "screens/title_screen.h"

namespace lexumo {

void startUp(Console& console, GameRecords& game) {
    console.seedRandom(console.secondsSinceMidnight());
    console.clearScreen();
    console.setTextWidth(NARROW_COLUMNS);
    for (int i = 1; i <= MAX_PLAYERS; ++i) {
        game.roster.slot(i).initials = "???";
    }
    buildBlockArt(game.art);
    loadDieTable(game.dice);
}

void showOpeningScreens(Console& console, GameRecords& game) {
    game.startKeyCode = showTitleScreen(console, game.art);
    registerPlayers(console, game.roster);
    console.clearScreen();
    showGetReady(console);
}

// Before the shuffle the generator moves on by the title's key code and by
// one plain draw whose die and face are not used: the boards depend on both.
void playRound(Console& console, GameRecords& game) {
    discardRandom(console, game.startKeyCode);
    drawDie(console);
    shuffleBoard(console, game.dice, game.board);
    ++game.rounds;
    drawPlayScreen(console, game.board, game.roster, game.art);
    startRoundClock(console, game.clock, game.board, game.art);
    waitForRoundEnd(console, game.clock);
    scoreRound(console, game.roster, game.art);
    showGetReady(console);
}

// There is no way back to the title or the registration; the rounds go on
// until the players quit. The game's records say what every screen means.
void runGame(Console& console) {
    GameRecords game;
    const DescribedBy describing(console, game);
    startUp(console, game);
    showOpeningScreens(console, game);
    for (;;) {
        playRound(console, game);
    }
}

}  // namespace lexumo
