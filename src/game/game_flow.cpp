#include "game/game_flow.h"

#include "board/dice.h"
#include "board/play_screen.h"
#include "board/shuffle.h"
#include "clock/round_clock.h"
#include "game/records.h"
#include "players/registration.h"
#include "players/scoring.h"
#include "screens/block_art.h"
#include "screens/get_ready.h"
#include "screens/title_screen.h"

namespace lexumo {

namespace {

// The shared records of the run; runGame holds them for as long as it lives.
struct GameState {
    PlayerRoster roster;
    DieTable dice;
    BlockArt art;
    Board board;
    RoundClock clock;
};

void startUp(Console& console, GameState& game) {
    console.seedRandom(console.secondsSinceMidnight());
    console.clearScreen();
    console.setTextWidth(NARROW_COLUMNS);
    for (int i = 1; i <= MAX_PLAYERS; ++i) {
        game.roster.slot(i).initials = "???";
    }
    buildBlockArt(game.art);
    loadDieTable(game.dice);
}

// The draws before the shuffle move the generator on by the title's key and
// by one plain draw whose die and face are not used.
void playRound(Console& console, GameState& game, int startKeyCode) {
    discardRandom(console, startKeyCode);
    drawDie(console);
    shuffleBoard(console, game.dice, game.board);
    drawPlayScreen(console, game.board, game.roster, game.art);
    startRoundClock(console, game.clock, game.board, game.art);
    waitForRoundEnd(console, game.clock);
}

}  // namespace

// The title and the registration come once; after that the rounds follow
// one another until "Q" at the end of a round's scoring ends the program.
void runGame(Console& console) {
    GameState game;
    startUp(console, game);
    const int startKeyCode = showTitleScreen(console, game.art);
    registerPlayers(console, game.roster);
    console.clearScreen();
    showGetReady(console);
    for (;;) {
        playRound(console, game, startKeyCode);
        scoreRound(console, game.roster, game.art);
        showGetReady(console);
    }
}

}  // namespace lexumo
