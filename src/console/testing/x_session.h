#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/testing/command.h"
#include "console/testing/scratch_directory.h"
#include "console/testing/wait.h"
#include "console/testing/watched_screen.h"
#include "console/testing/window_screen.h"
#include "console/vga/vga_font.h"

namespace lexumo::testing {

// A program in a window on an X server of its own: Xvfb of `width` x
// `height` with the openbox window manager, on a display number the server
// picks as free, the program started once the manager has finished its
// start-up (a window mapped before that is never shown). Keys are typed
// with xdotool, the window's pixels read with xwd and read back as console
// cells through the font and the picture's scaling. Everything goes when
// the session does, or with the test process should it die first.
class XSession : public WatchedScreen {
public:
    struct Setup {
        int screenWidth = 1920;
        int screenHeight = 1200;
        std::vector<std::string> command;      // the program, found on PATH
        std::vector<std::string> environment;  // besides DISPLAY: "NAME=value" or a bare "NAME" removed
        std::filesystem::path directory;       // where it runs
        std::string title = "LEXUMO 91";       // its window's name
        bool wholeLines = false;               // its picture scaled with whole scan lines
    };

    explicit XSession(Setup setup);
    ~XSession() override;
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Any X client on this display, such as xdotool or wmctrl.
    CommandResult run(std::vector<std::string> argv) const;
    std::string display() const;

    // Waits until a window of the title is shown.
    bool waitForWindow(Milliseconds limit = std::chrono::seconds(20));
    // Why no window is shown: the program's end, if it ended, and its errors.
    std::string whyNoWindow();
    const std::string& windowId() const { return window_; }

    // The window's inside becomes width x height, all of it on the screen.
    void resize(int width, int height) const;
    void activate() const;
    // Closes the window as its close button does.
    void close() const;
    // The server dies, as when the machine's session ends.
    void killServer();

    std::optional<WindowPixels> pixels() const;
    // The window read back as console cells, 40 or 80 columns as it shows.
    WindowScreen read() const;
    SeenScreen screen() const override;
    std::string otherProblem(const Picture& picture, const SeenScreen& frame) const override;

    void type(const std::string& text) const;
    void press(const std::string& key) const;

    // The program's exit status once it has ended, within `limit`.
    std::optional<int> status(Milliseconds limit = std::chrono::seconds(20));
    std::string errors() const;

private:
    Setup setup_;
    ScratchDirectory logs_;
    int display_ = -1;
    std::unique_ptr<Child> server_;
    std::unique_ptr<Child> manager_;
    std::unique_ptr<Child> program_;
    VgaFont font_;
    std::string window_;
    mutable std::optional<WindowScreen> lastRead_;  // the frame screen() gave, for otherProblem
};

// Says why a window cannot be tested here, or "".
std::string missingXTools();

}  // namespace lexumo::testing
