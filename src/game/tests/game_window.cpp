/*
 * Runs the game in a window of an X session and turns pictures of that window into console cells
 * that can be compared with expected ones. sessionSetup puts together the command and environment
 * for the XSession base, and open must succeed before the window has its requested size. During a
 * wait, screen keeps the frame it reads and otherProblem judges that kept frame, so the two belong
 * together.
 */
#include "game_window.h"

#include <algorithm>

namespace lexumo::acceptance {
namespace {

bool hasOption(const std::vector<std::string>& options, const std::string& option) {
    return std::find(options.begin(), options.end(), option) != options.end();
}

testing::XSession::Setup sessionSetup(const std::filesystem::path& directory, const GameWindow::Setup& setup) {
    std::vector<std::string> command{gameBinary()};
    // The options go to the game unchanged, after its path; the constructor looks at the same
    // list, so reading back follows the scaling the game was told to use.
    command.insert(command.end(), setup.options.begin(), setup.options.end());
    std::vector<std::string> environment;
    // Under faketime's preload, LeakSanitizer's check at the end aborts a
    // program that has started SDL (a futex error inside the check):
    // leaks are checked in the runs on the real clock.
    if (setup.clockSpeed != 1) {
        environment.push_back("LD_PRELOAD=" + fakeTimeLibrary());
        environment.push_back("FAKETIME=+0 x" + std::to_string(setup.clockSpeed));
        environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0");
    }
    environment.push_back(std::string("LSAN_OPTIONS=print_suppressions=0:suppressions=") + LEXUMO_WINDOW_LEAKS);
    environment.insert(environment.end(), setup.environment.begin(), setup.environment.end());
    return {setup.screenWidth, setup.screenHeight, command, environment, directory, "LEXUMO 91"};
}

}  // namespace

GameWindow::GameWindow(const std::filesystem::path& directory, const Setup& setup)
    : XSession(sessionSetup(directory, setup)), windowSize_(setup.windowSize),
      integerScale_(hasOption(setup.options, "--integer-scale")), font_(loadVgaFont(std::string(DEFAULT_FONT_PATH))) {}

bool GameWindow::open(Milliseconds limit) {
    if (!waitForWindow(limit)) return false;
    // Resizing needs a window that is already shown, hence the wait before it. Without a
    // windowSize the window keeps the size it opened with.
    if (windowSize_) resize(windowSize_->first, windowSize_->second);
    activate();
    return true;
}

bool GameWindow::integerScale() const {
    return integerScale_;
}

WindowScreen GameWindow::read() const {
    const std::optional<WindowPixels> shot = pixels();
    // A failed capture becomes a screen with a problem noted, so callers need no separate error
    // path.
    if (!shot) {
        WindowScreen none;
        none.problems.push_back("no picture of the window");
        return none;
    }
    return readWindow(*shot, integerScale_, font_);
}

SeenScreen GameWindow::screen() const {
    // Kept because otherProblem needs the scaling and font findings of the whole read, while the
    // caller gets the cells alone.
    lastRead_ = read();
    return lastRead_->seen;
}

std::string GameWindow::otherProblem(const Picture& picture, const SeenScreen&) const {
    // Judges the frame of the latest screen() call, not the one passed in, so screen() must come
    // first; before any such call there is nothing to judge.
    return lastRead_ ? windowProblem(*lastRead_, picture) : "no picture of the window";
}

std::string GameWindow::waitForPicture(const std::function<std::optional<Picture>(const SeenScreen&)>& expected,
                                       Milliseconds limit, bool blinkPhases) const {
    return testing::waitForPicture(*this, expected, limit, blinkPhases, 20ms);
}

std::string GameWindow::waitForPicture(const Picture& picture, Milliseconds limit, bool blinkPhases) const {
    return testing::waitForPicture(*this, picture, limit, blinkPhases, 20ms);
}

std::string missingWindowTools() {
#ifndef LEXUMO_WITH_WINDOW
    return "lexumo91 is built without the window (SDL2)";
#endif
    // The window tests need all that the terminal tests need, so that reason is given first; the X
    // tools are looked for once it is empty.
    if (const std::string missing = missingTools(); !missing.empty()) return missing;
    return testing::missingXTools();
}

}  // namespace lexumo::acceptance
