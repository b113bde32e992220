#pragma once

// The whole game as three players meet it, written once and driven
// through either harness: a terminal in tmux or a window on an X server.

#include <filesystem>
#include <functional>
#include <string>

#include "console/testing/watched_screen.h"
#include "game_terminal.h"

namespace lexumo::acceptance {

enum class GameKey { Enter, Space };

// What the script needs of a harness: the screen to watch and the keys.
class GameDriver {
public:
    virtual ~GameDriver() = default;
    virtual const testing::WatchedScreen& watched() const = 0;
    virtual void type(const std::string& text) const = 0;
    virtual void press(GameKey key) const = 0;
    // How often the screen is looked at while waiting for a picture.
    virtual Milliseconds interval() const = 0;
};

// From the title to the totals of the second round, the game running in
// `directory`: X (one letter), AB (after a refused entry with a comma
// outside quotes) and JOH (from "john"); fractions, a refused score, a
// negative and an empty one, then the cap. `onPlayScreen` looks at the
// first play screen once it is seen. Ends by typing Q at the totals.
void playWholeGame(const GameDriver& driver, const std::filesystem::path& directory,
                   const std::function<void()>& onPlayScreen = {});

}  // namespace lexumo::acceptance
