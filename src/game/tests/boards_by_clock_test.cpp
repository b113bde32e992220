#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/dice.h"
#include "board/shuffle.h"
#include "console/console.h"
#include "console/testing/keys.h"
#include "console/testing/rig.h"
#include "game/game_flow.h"

namespace lexumo {
namespace {

// A line of boards_by_clock.txt.
struct ClockCase {
    std::string time;  // hh:mm:ss.hh
    std::string key;   // a character, or F1 or Space
    std::string faces; // sixteen, blank-separated
};

std::vector<ClockCase> readCases() {
    std::ifstream in(std::string(LEXUMO_BOARDS_BY_CLOCK));
    std::vector<ClockCase> cases;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ClockCase c;
        fields >> c.time >> c.key;
        std::getline(fields >> std::ws, c.faces);
        cases.push_back(c);
    }
    return cases;
}

int hundredthsOf(const std::string& time) {
    const int h = std::stoi(time.substr(0, 2));
    const int m = std::stoi(time.substr(3, 2));
    const int s = std::stoi(time.substr(6, 2));
    const int hh = std::stoi(time.substr(9, 2));
    return ((h * 60 + m) * 60 + s) * 100 + hh;
}

std::string keyText(const std::string& name) {
    if (name == "F1") return testing::F1_KEY;
    if (name == "Space") return " ";
    return name;
}

// The game's opening with every key typed at the start, then the first
// round's draws and shuffle: the board the play screen shows.
std::string firstBoard(const ClockCase& c) {
    testing::Rig rig(testing::StartOfDay{hundredthsOf(c.time)});
    rig.platform.typeKey(keyText(c.key));
    rig.platform.type("1ab\r");
    GameRecords game;
    startUp(rig.console, game);
    showOpeningScreens(rig.console, game);
    discardRandom(rig.console, game.startKeyCode);
    drawDie(rig.console);
    shuffleBoard(rig.console, game.dice, game.board);
    std::string faces;
    for (const std::string& face : game.board.cellText) faces += (faces.empty() ? "" : " ") + face;
    return faces;
}

// The web page's test lays the same boards for the same clocks and keys.
TEST(BoardsByClock, TheGameLaysTheListedFirstBoards) {
    const std::vector<ClockCase> cases = readCases();
    ASSERT_FALSE(cases.empty());
    for (const ClockCase& c : cases) {
        EXPECT_EQ(firstBoard(c), c.faces) << c.time << " " << c.key;
    }
}

}  // namespace
}  // namespace lexumo
