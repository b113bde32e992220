#pragma once

// The built game on a real terminal: tmux runs it from the reporting shell
// on a sped-up clock in a directory of its own.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "console/testing/capture.h"
#include "console/testing/files.h"
#include "console/testing/picture.h"
#include "console/testing/scratch_directory.h"
#include "console/testing/shell_report.h"
#include "console/testing/tmux_session.h"
#include "console/testing/wait.h"

namespace lexumo::acceptance {

using namespace std::chrono_literals;
using testing::consoleCell;
using testing::expectHandedBack;
using testing::fileBytes;
using testing::Milliseconds;
using testing::namesIn;
using testing::Picture;
using testing::Position;
using testing::readPicture;
using testing::repeated;
using testing::ScratchDirectory;
using testing::SeenScreen;
using testing::waitForShellReport;
using testing::waitUntil;
using testing::waitForPicture;
using testing::writeBytes;

// The game's clock runs this many times faster than the wall clock, so a
// three-minute round takes nine seconds.
constexpr int CLOCK_SPEED = 20;

// The preload library of Debian's faketime, as the faketime command sets it.
std::string fakeTimeLibrary();
// The built game, as LEXUMO91_BINARY names it.
std::string gameBinary();

// Says why the game cannot be run here, or "".
std::string missingTools();

// The process's state letter from /proc ('T' while stopped).
char processState(pid_t process);

// How the game is started: what its environment holds besides LC_ALL, and
// whether it runs from the reporting shell or as a job of the one with job
// control.
struct GameShell {
    std::vector<std::string> environment{"TERM=tmux-256color"};
    bool jobControl = false;
    bool alternateScreen = true;  // false: the terminal ignores the switch to it
};

// The game in `directory` on a terminal of `columns` x `rows`, its clock
// `clockSpeed` times faster than the wall clock.
class GameTerminal : public testing::TmuxSession {
public:
    GameTerminal(int columns, int rows, const std::filesystem::path& directory, int clockSpeed = CLOCK_SPEED,
                 const GameShell& shell = {});

    // The game's process: the child of the pane's shell running the binary.
    pid_t gameProcess() const;

    // Waits until the terminal shows `picture` (see testing::waitForPicture).
    std::string waitForPicture(const Picture& picture, Milliseconds limit = 30s, bool blinkPhases = true,
                               Milliseconds interval = 10ms) const;
};

}  // namespace lexumo::acceptance
