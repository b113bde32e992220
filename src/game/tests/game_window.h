#pragma once

// The built game in its window on an X server of its own, on a sped-up
// clock in a directory of its own.

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/testing/watched_screen.h"
#include "console/testing/x_session.h"
#include "console/vga/image_scale.h"
#include "console/vga/vga_font.h"
#include "game_terminal.h"
#include "window_screen.h"

namespace lexumo::acceptance {


// Closing the window ends the game as a hang-up does.
constexpr int WINDOW_CLOSED_STATUS = 128 + SIGHUP;

// The game's window, read back as console cells through the font and the
// picture's scaling.
class GameWindow : public testing::XSession, public testing::WatchedScreen {
public:
    struct Setup {
        int screenWidth = 1920;
        int screenHeight = 1200;
        std::optional<std::pair<int, int>> windowSize;  // the window's inside
        std::vector<std::string> options{"--window"};
        std::vector<std::string> environment;
        int clockSpeed = CLOCK_SPEED;
    };

    GameWindow(const std::filesystem::path& directory, const Setup& setup);

    // Waits for the window to be shown, then gives it its size.
    bool open(Milliseconds limit = 20s);
    bool integerScale() const;
    // The game's process.
    pid_t gameProcess() const { return programProcess(); }

    // The window read back as console cells, 40 or 80 columns as it shows.
    WindowScreen read() const;
    SeenScreen screen() const override;
    std::string otherProblem(const Picture& picture, const SeenScreen& frame) const override;

    // Waits until the window shows the picture (see testing::waitForPicture).
    std::string waitForPicture(const std::function<std::optional<Picture>(const SeenScreen&)>& expected,
                               Milliseconds limit = 30s, bool blinkPhases = true) const;
    std::string waitForPicture(const Picture& picture, Milliseconds limit = 30s, bool blinkPhases = true) const;

private:
    std::optional<std::pair<int, int>> windowSize_;
    bool integerScale_;
    VgaFont font_;
    mutable std::optional<WindowScreen> lastRead_;  // the frame screen() gave, for otherProblem
};

// Says why the window cannot be tested here, or "".
std::string missingWindowTools();

}  // namespace lexumo::acceptance
