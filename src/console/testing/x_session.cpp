/*
 * Runs a program in a window on a private X server and works it through command-line X clients,
 * whose output it parses. The constructor starts the server, the window manager and the program in
 * that order, since each needs the one before. waitForWindow() has to succeed before the window is
 * resized, activated, closed or read, because it finds the id those calls use. Typed keys name no
 * window and go to the one that has the focus. Pixels come from an xwd dump, which parseXwd()
 * turns into plain colour values.
 */
#include "console/testing/x_session.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lexumo::testing {
namespace {

std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Xvfb tells the display number it found free on this pipe.
int startedDisplay(const Child& server) {
    // This blocks until the server has written its number; an empty line is taken as a failed
    // start.
    const std::string number = server.readLine();
    if (number.empty()) throw std::runtime_error("Xvfb did not start");
    return std::stoi(number);
}

}  // namespace

std::optional<WindowPixels> parseXwd(const std::string& bytes) {
    // The last header field used, number 19, ends at byte 80, within the length asked for here.
    if (bytes.size() < 100) return std::nullopt;
    auto field = [&](int n) { return bigEndian32(bytes, static_cast<std::size_t>(4 * n)); };
    const std::uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7),
                        bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    if (bitsPerPixel != 32 || field(2) != 2) return std::nullopt;
    // The pixels follow the header and a colour table of 12 bytes an entry: a header of 107 bytes
    // and 256 entries put them at 107 + 3072 = 3179.
    const std::size_t start = headerSize + colours * 12;
    if (bytes.size() < start + static_cast<std::size_t>(bytesPerLine) * height) return std::nullopt;
    WindowPixels out{static_cast<int>(width), static_cast<int>(height), {}};
    out.pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Rows are bytesPerLine apart, not width * 4, as a line may be padded.
            const std::size_t at = start + y * bytesPerLine + x * 4;
            std::uint32_t value = 0;
            for (std::size_t i = 0; i < 4; ++i) {
                // With byte order 0 the lowest byte comes first, so the four are read backwards:
                // 33 22 11 00 gives 0x00112233.
                const std::size_t byte = byteOrder == 0 ? at + 3 - i : at + i;
                value = (value << 8) | static_cast<unsigned char>(bytes[byte]);
            }
            // The top byte carries no colour; clearing it lets pixels be compared as 0x00RRGGBB.
            out.pixels[y * width + x] = value & 0xffffff;
        }
    }
    return out;
}

XSession::XSession(Setup setup) : setup_(std::move(setup)) {
    // `-displayfd 1` writes the display number to standard output, hence the pipe. Without
    // `-noreset` the server would reset itself whenever its last client left, and the clients used
    // here are short-lived.
    server_ = std::make_unique<Child>(
        std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0",
                                 std::to_string(setup_.screenWidth) + "x" + std::to_string(setup_.screenHeight) + "x24",
                                 "-nolisten", "tcp", "-noreset"},
        ChildSetup{.output = Stream::pipe(), .errors = Stream::null(), .ownGroup = true});
    display_ = startedDisplay(*server_);
    manager_ = std::make_unique<Child>(std::vector<std::string>{"openbox"},
                                       ChildSetup{.environment = {"DISPLAY=" + display()}, .errors = Stream::null()});
    // openbox names itself on the root window early in its start-up, and
    // its theme last: a window mapped between the two is never shown.
    if (!waitUntil([&] { return run({"xprop", "-root", "_OB_THEME"}).output.find(" = ") != std::string::npos; },
                   std::chrono::seconds(60), Milliseconds(20))) {
        throw std::runtime_error("openbox did not finish starting in 60 s on " + display());
    }
    std::vector<std::string> environment{"DISPLAY=" + display()};
    environment.insert(environment.end(), setup_.environment.begin(), setup_.environment.end());
    // The errors go to a file, not a pipe, so a talkative program cannot block on them and
    // errors() can read them at any time, even while it runs.
    program_ = std::make_unique<Child>(setup_.command, ChildSetup{.environment = environment,
                                                                  .directory = setup_.directory,
                                                                  .errors = Stream::toFile(logs_.path() / "stderr"),
                                                                  .ownGroup = true});
}

// The program first, then the manager and the server it draws on.
XSession::~XSession() {
    program_.reset();
    manager_.reset();
    server_.reset();
}

std::string XSession::display() const {
    return ":" + std::to_string(display_);
}

CommandResult XSession::run(std::vector<std::string> argv) const {
    // `env` sets DISPLAY for this one client and leaves the test's own environment alone.
    argv.insert(argv.begin(), {"env", "DISPLAY=" + display()});
    return runCommand(argv);
}

bool XSession::waitForWindow(Milliseconds limit) {
    return waitUntil(
        [&] {
            // Of the windows of that name, the one that is shown.
            const CommandResult found = run({"xdotool", "search", "--name", "^" + setup_.title + "$"});
            std::istringstream ids(found.output);
            for (std::string id; ids >> id;) {
                // Stored before the check because pixels() reads it. When no candidate is shown
                // the last one tried stays here, and whyNoWindow() reports it as not shown.
                window_ = id;
                if (pixels()) return true;
            }
            return false;
        },
        limit, Milliseconds(10));
}

std::string XSession::whyNoWindow() {
    // A zero limit asks for the status without waiting for the program to end.
    const std::optional<int> ended = status(Milliseconds(0));
    return (ended ? "it ended with status " + std::to_string(*ended) : std::string("it runs")) +
           (window_.empty() ? ", no window of its name" : ", window " + window_ + " not shown") + "; " + errors();
}

void XSession::resize(int width, int height) const {
    // The window goes to the corner first, so that one no larger than the screen lies wholly on it
    // after growing; `--sync` waits for each change to take effect.
    run({"xdotool", "windowmove", "--sync", window_, "0", "0"});
    run({"xdotool", "windowsize", "--sync", window_, std::to_string(width), std::to_string(height)});
}

void XSession::activate() const {
    run({"xdotool", "windowactivate", "--sync", window_});
}

void XSession::close() const {
    // `-i` makes wmctrl take window_ as an id, not a title. The program is asked to close and may
    // still do its own work, so its end is to be awaited with status().
    run({"wmctrl", "-i", "-c", window_});
}

void XSession::killServer() {
    server_->kill();
    server_->wait();
}

// Gives nothing both when xwd fails, as for a window that is not shown, and when its dump has
// another format.
std::optional<WindowPixels> XSession::pixels() const {
    const CommandResult shot = run({"xwd", "-silent", "-id", window_});
    return shot.status == 0 ? parseXwd(shot.output) : std::nullopt;
}

void XSession::type(const std::string& text) const {
    run({"xdotool", "type", "--delay", "20", "--", text});
}

void XSession::press(const std::string& key) const {
    run({"xdotool", "key", key});
}

std::optional<int> XSession::status(Milliseconds limit) {
    return program_->waitFor(limit);
}

std::string XSession::errors() const {
    std::ifstream in(logs_.path() / "stderr", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string missingXTools() {
    for (const char* tool : {"Xvfb", "xdotool", "xwd", "xprop", "wmctrl", "openbox"}) {
        // `command -v` is built into the shell, hence `sh`. The first tool not found ends the
        // search, so a second missing one shows only in the next run.
        if (runCommand({"sh", "-c", std::string("command -v ") + tool}).status != 0) {
            return std::string(tool) + " is not installed";
        }
    }
    return "";
}

}  // namespace lexumo::testing
