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

namespace lexumo::testing {

// Pixels of a window, 0x00RRGGBB, row by row.
struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Reads xwd's dump of a 24-bit TrueColor window, 32 bits a pixel.
std::optional<WindowPixels> parseXwd(const std::string& bytes);

// A program in a window on an X server of its own: Xvfb of `width` x
// `height` with the openbox window manager, on a display number the server
// picks as free, the program started once the manager has finished its
// start-up (a window mapped before that is never shown). Keys are typed
// with xdotool, the window's pixels read with xwd. Everything goes when
// the session does, or with the test process should it die first.
class XSession {
public:
    struct Setup {
        int screenWidth = 1920;
        int screenHeight = 1200;
        std::vector<std::string> command;      // the program, found on PATH
        std::vector<std::string> environment;  // besides DISPLAY: "NAME=value" or a bare "NAME" removed
        std::filesystem::path directory;       // where it runs
        std::string title = "LEXUMO 91";       // its window's name
    };

    explicit XSession(Setup setup);
    virtual ~XSession();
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

    // The window's pixels as the X server holds them, 0x00RRGGBB.
    std::optional<WindowPixels> pixels() const;

    void type(const std::string& text) const;
    void press(const std::string& key) const;

    // The program's exit status once it has ended, within `limit`.
    std::optional<int> status(Milliseconds limit = std::chrono::seconds(20));
    pid_t programProcess() const { return program_->pid(); }
    std::string errors() const;

private:
    Setup setup_;
    ScratchDirectory logs_;
    int display_ = -1;
    std::unique_ptr<Child> server_;
    std::unique_ptr<Child> manager_;
    std::unique_ptr<Child> program_;
    std::string window_;
};

// Says why a window cannot be tested here, or "".
std::string missingXTools();

}  // namespace lexumo::testing
