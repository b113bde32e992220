#pragma once

// The built game in its window on a real X server: Xvfb with a window
// manager, keys typed with xdotool, the window's pixels read from the X
// server with xwd and read back as console cells through the font's glyph
// bitmaps and the palette.

#include <fcntl.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/cp437.h"
#include "console/vga/image_scale.h"
#include "console/vga/vga_font.h"
#include "console/vga/vga_palette.h"
#include "console/terminal_picture.h"
#include "console/testing/command.h"
#include "game_terminal.h"

namespace lexumo::acceptance {

// Closing the window ends the game as a hang-up does.
constexpr int WINDOW_CLOSED_STATUS = 128 + SIGHUP;

// A program started in the background, killed and reaped at the end.
class Background {
public:
    Background(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
               const std::filesystem::path& directory = {}, const std::filesystem::path& errors = {}) {
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            // Killed with the test, should the test itself be killed.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            setpgid(0, 0);
            if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            const int err = errors.empty() ? null : open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, STDERR_FILENO);
            // "NAME=value" sets a variable, a bare "NAME" removes it.
            for (const std::string& setting : environment) {
                if (setting.find('=') == std::string::npos) {
                    unsetenv(setting.c_str());
                } else {
                    putenv(strdup(setting.c_str()));
                }
            }
            std::vector<char*> args;
            for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
    }
    ~Background() {
        if (status_) return;
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    // The exit status (128 + signal for a signal), once it has ended.
    std::optional<int> status(Milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!status_) {
            int raw = 0;
            if (waitpid(pid_, &raw, WNOHANG) == pid_) {
                status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            } else if (std::chrono::steady_clock::now() >= end) {
                break;
            } else {
                std::this_thread::sleep_for(5ms);
            }
        }
        return status_;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_;
    std::optional<int> status_;
};

// An X server of its own with a window manager, on a display number the
// server itself picks as free.
class XServer {
public:
    XServer(int width, int height) {
        int numbers[2];
        if (pipe(numbers) != 0) throw std::runtime_error("pipe failed");
        server_ = std::make_unique<Background>(std::vector<std::string>{
            "Xvfb", "-displayfd", std::to_string(numbers[1]), "-screen", "0",
            std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp", "-noreset"});
        close(numbers[1]);
        std::string number;
        char c;
        while (read(numbers[0], &c, 1) == 1 && c != '\n') number += c;
        close(numbers[0]);
        if (number.empty()) throw std::runtime_error("Xvfb did not start");
        display_ = std::stoi(number);
        manager_ = std::make_unique<Background>(std::vector<std::string>{"openbox"}, environment());
        waitUntil([&] { return run({"wmctrl", "-m"}).status == 0; }, 10s, 20ms);
    }

    std::string name() const { return ":" + std::to_string(display_); }
    // The server dies, as when its machine's session ends.
    void kill() { server_.reset(); }
    std::vector<std::string> environment() const { return {"DISPLAY=" + name()}; }

    testing::CommandResult run(std::vector<std::string> argv) const {
        argv.insert(argv.begin(), {"env", "DISPLAY=" + name()});
        return testing::runCommand(argv);
    }

private:
    int display_;
    std::unique_ptr<Background> server_;
    std::unique_ptr<Background> manager_;
};

// Pixels of a window as the X server holds them, 0x00RRGGBB.
struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

inline std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Reads xwd's dump of a 24-bit TrueColor window, 32 bits a pixel.
inline std::optional<WindowPixels> parseXwd(const std::string& bytes) {
    if (bytes.size() < 100) return std::nullopt;
    auto field = [&](int n) { return bigEndian32(bytes, static_cast<std::size_t>(4 * n)); };
    const std::uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7),
                        bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    if (bitsPerPixel != 32 || field(2) != 2) return std::nullopt;
    const std::size_t start = headerSize + colours * 12;
    if (bytes.size() < start + static_cast<std::size_t>(bytesPerLine) * height) return std::nullopt;
    WindowPixels out{static_cast<int>(width), static_cast<int>(height), {}};
    out.pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t at = start + y * bytesPerLine + x * 4;
            std::uint32_t value = 0;
            for (std::size_t i = 0; i < 4; ++i) {
                const std::size_t byte = byteOrder == 0 ? at + 3 - i : at + i;
                value = (value << 8) | static_cast<unsigned char>(bytes[byte]);
            }
            out.pixels[y * width + x] = value & 0xffffff;
        }
    }
    return out;
}

inline int paletteColourOf(std::uint32_t rgb) {
    for (int c = 0; c < 16; ++c) {
        if (paletteRgb(c) == rgb) return c;
    }
    return testing::UNKNOWN_COLOUR;
}

// The window read back as the console's cells.
struct WindowCell {
    std::string glyph = "?";  // UTF-8; "?" where no glyph of the font fits
    int fg = testing::UNKNOWN_COLOUR;
    int bg = testing::UNKNOWN_COLOUR;
};

struct WindowScreen {
    int width = 0;
    std::vector<WindowCell> cells;        // 25 rows of the screen's width
    SeenScreen seen;                      // the same as a terminal's cells, for the board readers
    std::optional<int> border;            // the margin's colour, when it is one
    bool marginEven = true;               // every margin pixel of one colour
    std::optional<Position> cursor;       // where cursor lines are seen
    std::vector<std::string> problems;    // pixels that fit no image
};

// The cells as a terminal's, its colours the 256-colour numbers the
// terminal front end gives the palette.
inline SeenScreen asSeenScreen(const WindowScreen& window) {
    SeenScreen seen{25, window.width, {}};
    auto sgr = [](int base, int colour) {
        return colour < 0 ? std::string("0") : std::to_string(base) + ";5;" + std::to_string(VGA_IN_256_COLOURS[static_cast<std::size_t>(colour)]);
    };
    for (const WindowCell& cell : window.cells) {
        seen.cells.push_back(testing::SeenCell{cell.glyph, sgr(38, cell.fg), sgr(48, cell.bg), false, false});
    }
    return seen;
}

// A cell as the window shows it in either blink phase: a blinking cell
// shows its glyph, or only its background; a blank's foreground cannot be
// seen.
struct CellMatch {
    bool lit;
    bool dark;
};

inline CellMatch matchCell(const WindowCell& seen, const Shown& wanted) {
    const bool blank = seen.glyph == " " && seen.bg == wanted.bg;
    const bool lit = wanted.glyph == " " ? blank
                                         : seen.glyph == wanted.glyph && seen.fg == wanted.fg && seen.bg == wanted.bg;
    return {lit, wanted.blink && blank};
}

inline std::string describe(const Shown& cell) {
    return "\"" + cell.glyph + "\" " + testing::colourName(cell.fg) + " on " + testing::colourName(cell.bg) +
           (cell.blink ? ", blinking" : "");
}

inline std::string describe(const WindowCell& cell) {
    return "\"" + cell.glyph + "\" " + testing::colourName(cell.fg) + " on " + testing::colourName(cell.bg);
}

struct Comparison {
    std::vector<std::string> differences;
    std::vector<bool> on;   // blinking cells seen lit
    std::vector<bool> off;  // blinking cells seen dark
};

inline Comparison compareWindow(const Picture& picture, const WindowScreen& window) {
    Comparison result;
    result.on.assign(picture.cells.size(), false);
    result.off.assign(picture.cells.size(), false);
    if (window.width != picture.width) {
        result.differences.push_back("read as " + std::to_string(window.width) + " columns, the picture has " +
                                     std::to_string(picture.width));
        return result;
    }
    for (std::size_t i = 0; i < picture.cells.size(); ++i) {
        const CellMatch match = matchCell(window.cells[i], picture.cells[i]);
        result.on[i] = match.lit;
        result.off[i] = match.dark;
        if (!match.lit && !match.dark && result.differences.size() < 6) {
            const int row = static_cast<int>(i) / picture.width + 1;
            const int column = static_cast<int>(i) % picture.width + 1;
            std::string wantedRow;
            for (int c = 1; c <= picture.width; ++c) wantedRow += picture.at(row, c).glyph;
            result.differences.push_back("row " + std::to_string(row) + ", column " + std::to_string(column) +
                                         ": want " + describe(picture.cells[i]) + ", see " +
                                         describe(window.cells[i]) + "\n    want |" + wantedRow + "|\n    see  |" +
                                         window.seen.text(row - 1) + "|");
        }
    }
    return result;
}

// The glyph of each bitmap, printable characters first so that a blank
// reads as a blank.
inline const std::map<std::array<std::uint8_t, 16>, unsigned char>& glyphIndex(const VgaFont& font) {
    static const auto index = [&] {
        std::map<std::array<std::uint8_t, 16>, unsigned char> map;
        for (int pass = 0; pass < 3; ++pass) {
            for (int ch = 0; ch < 256; ++ch) {
                const bool printable = ch >= 32 && ch < 127;
                const int group = printable ? 0 : ch >= 128 ? 1 : 2;
                if (group == pass) map.emplace(font.glyphs[static_cast<std::size_t>(ch)], static_cast<unsigned char>(ch));
            }
        }
        return map;
    }();
    return index;
}

// For each image pixel along an axis, a window pixel that shows it alone.
inline std::vector<int> purePixels(const std::vector<AxisTap>& taps, int source) {
    std::vector<int> pure(static_cast<std::size_t>(source), -1);
    for (std::size_t i = 0; i < taps.size(); ++i) {
        if (taps[i].weight == 0 && pure[static_cast<std::size_t>(taps[i].first)] < 0) {
            pure[static_cast<std::size_t>(taps[i].first)] = static_cast<int>(i);
        }
    }
    return pure;
}

// Reads the console's cells back from the window's pixels: every image
// pixel is read where a window pixel shows it alone; each cell's two
// colours and bitmap give its glyph from the font.
inline WindowScreen readWindow(const WindowPixels& window, int width, bool integerScale, const VgaFont& font) {
    WindowScreen seen;
    const ScaleMap map = scaleMap(window.width, window.height, integerScale);
    const std::vector<int> columns = purePixels(map.columns, IMAGE_WIDTH);
    const std::vector<int> rows = purePixels(map.rows, IMAGE_HEIGHT);
    std::optional<std::uint32_t> margin;
    for (int y = 0; y < window.height; ++y) {
        for (int x = 0; x < window.width; ++x) {
            const bool inside = x >= map.area.x && x < map.area.x + map.area.width && y >= map.area.y &&
                                y < map.area.y + map.area.height;
            if (inside) continue;
            if (!margin) margin = window.at(x, y);
            seen.marginEven = seen.marginEven && window.at(x, y) == *margin;
        }
    }
    if (margin) seen.border = paletteColourOf(*margin);
    seen.width = width;
    seen.cells.assign(static_cast<std::size_t>(25 * width), WindowCell{});
    const int dotWidth = IMAGE_WIDTH / width / 9;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= width; ++column) {
            int dots[16][9];
            std::vector<int> colours;
            bool readable = true;
            for (int line = 0; line < 16; ++line) {
                for (int dot = 0; dot < 9; ++dot) {
                    const int sx = (column - 1) * 9 * dotWidth + dot * dotWidth;
                    const int sy = (row - 1) * 16 + line;
                    const int px = columns[static_cast<std::size_t>(sx)];
                    const int py = rows[static_cast<std::size_t>(sy)];
                    if (px < 0 || py < 0) {
                        readable = false;
                        continue;
                    }
                    const int c = paletteColourOf(window.at(map.area.x + px, map.area.y + py));
                    dots[line][dot] = c;
                    if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
                }
            }
            WindowCell& cell = seen.cells[static_cast<std::size_t>((row - 1) * width + column - 1)];
            cell.glyph = "?";
            if (!readable || colours.size() > 2 ||
                std::find(colours.begin(), colours.end(), testing::UNKNOWN_COLOUR) != colours.end()) {
                continue;
            }
            if (colours.size() == 1) {
                cell = WindowCell{" ", colours[0], colours[0]};
                continue;
            }
            // Either colour may be the background; the cursor's two lines
            // are set aside when the glyph is not found with them.
            for (int withCursor = 0; withCursor < 2 && cell.glyph == "?"; ++withCursor) {
                for (int b = 0; b < 2 && cell.glyph == "?"; ++b) {
                    const int bg = colours[static_cast<std::size_t>(b)];
                    const int fg = colours[static_cast<std::size_t>(1 - b)];
                    std::array<std::uint8_t, 16> bitmap{};
                    bool cursorLines = true;
                    for (int line = 0; line < 16; ++line) {
                        for (int dot = 0; dot < 8; ++dot) {
                            if (dots[line][dot] == fg) bitmap[static_cast<std::size_t>(line)] |= static_cast<std::uint8_t>(0x80 >> dot);
                        }
                        if (line == 13 || line == 14) {
                            for (int dot = 0; dot < 9; ++dot) cursorLines = cursorLines && dots[line][dot] == fg;
                        }
                    }
                    if (withCursor == 1) {
                        if (!cursorLines) continue;
                        bitmap[13] = bitmap[14] = 0;
                    }
                    const auto found = glyphIndex(font).find(bitmap);
                    unsigned char ch = 0;
                    if (found != glyphIndex(font).end()) {
                        ch = found->second;
                    } else if (withCursor == 1) {
                        // The glyph's own dots on lines 13-14 are hidden: any
                        // glyph that agrees on the other lines.
                        for (int c = 32; c < 256 && ch == 0; ++c) {
                            auto g = font.glyphs[static_cast<std::size_t>(c)];
                            g[13] = g[14] = 0;
                            if (g == bitmap) ch = static_cast<unsigned char>(c);
                        }
                    }
                    if (ch == 0) continue;
                    const bool lineGlyph = ch >= 0xC0 && ch <= 0xDF;
                    bool ninthRight = true;
                    for (int line = 0; line < 16; ++line) {
                        if (withCursor == 1 && (line == 13 || line == 14)) continue;
                        const bool eighth = dots[line][7] == fg;
                        ninthRight = ninthRight && (dots[line][8] == fg) == (lineGlyph && eighth);
                    }
                    if (!ninthRight) {
                        seen.problems.push_back("cell (" + std::to_string(row) + "," + std::to_string(column) +
                                                "): its ninth dot column is wrong");
                    }
                    cell = WindowCell{cp437ToUtf8(std::string(1, static_cast<char>(ch))), fg, bg};
                    if (withCursor == 1) seen.cursor = Position{row, column};
                }
            }
        }
    }
    seen.seen = asSeenScreen(seen);
    return seen;
}

// The game in its window: its X server, the program on a sped-up clock in
// a directory of its own, its window found and sized.
class GameWindow {
public:
    struct Setup {
        int screenWidth = 1920;
        int screenHeight = 1200;
        std::optional<std::pair<int, int>> windowSize;  // the window's inside
        std::vector<std::string> options{"--window"};
        std::vector<std::string> environment;
        int clockSpeed = CLOCK_SPEED;
    };

    GameWindow(const std::filesystem::path& directory, Setup setup)
        : setup_(std::move(setup)), server_(setup_.screenWidth, setup_.screenHeight),
          font_(loadVgaFont(std::string(DEFAULT_FONT_PATH))), errors_(logs_.path() / "stderr") {
        std::vector<std::string> argv{gameBinary()};
        argv.insert(argv.end(), setup_.options.begin(), setup_.options.end());
        std::vector<std::string> environment = server_.environment();
        // Under faketime's preload, LeakSanitizer's check at the end aborts a
        // program that has started SDL (a futex error inside the check):
        // leaks are checked in the runs on the real clock.
        if (setup_.clockSpeed != 1) {
            environment.push_back("LD_PRELOAD=" + fakeTimeLibrary());
            environment.push_back("FAKETIME=+0 x" + std::to_string(setup_.clockSpeed));
            environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0");
        }
        environment.push_back(std::string("LSAN_OPTIONS=print_suppressions=0:suppressions=") + LEXUMO_WINDOW_LEAKS);
        environment.insert(environment.end(), setup_.environment.begin(), setup_.environment.end());
        game_ = std::make_unique<Background>(argv, environment, directory, errors_);
    }

    // Waits for the window to open and be shown, then gives it its size.
    bool open(Milliseconds limit = 20s) {
        const bool shown = waitUntil(
            [&] {
                // Of the windows of that name, the one that is shown.
                const auto result = server_.run({"xdotool", "search", "--name", "^LEXUMO 91$"});
                std::istringstream ids(result.output);
                for (std::string id; ids >> id;) {
                    window_ = id;
                    if (pixels()) return true;
                }
                return false;
            },
            limit, 10ms);
        if (!shown) return false;
        if (setup_.windowSize) resize(setup_.windowSize->first, setup_.windowSize->second);
        server_.run({"xdotool", "windowactivate", "--sync", window_});
        return true;
    }

    // Why no window is there: the game's end, if it ended, and its errors.
    std::string whyNoWindow() {
        const std::optional<int> ended = status(0ms);
        return (ended ? "the game ended with status " + std::to_string(*ended) : std::string("the game runs")) +
               (window_.empty() ? ", no window of its name" : ", window " + window_ + " not shown") + "; " +
               errors();
    }

    // The window's inside becomes width x height, all of it on the screen.
    void resize(int width, int height) {
        server_.run({"xdotool", "windowmove", "--sync", window_, "0", "0"});
        server_.run({"xdotool", "windowsize", "--sync", window_, std::to_string(width), std::to_string(height)});
    }

    std::optional<WindowPixels> pixels() const {
        const auto result = server_.run({"xwd", "-silent", "-id", window_});
        return result.status == 0 ? parseXwd(result.output) : std::nullopt;
    }

    WindowScreen screen(int width) const {
        const auto shot = pixels();
        if (!shot) {
            WindowScreen none;
            none.problems.push_back("no picture of the window");
            return none;
        }
        return readWindow(*shot, width, integerScale(), font_);
    }

    bool integerScale() const {
        return std::find(setup_.options.begin(), setup_.options.end(), "--integer-scale") != setup_.options.end();
    }

    // Waits until the window shows `picture`: its cells, its border all
    // around, the cursor where the picture has it (in its on phase), and
    // every blinking text in both phases unless `blinkPhases` is off.
    std::string waitForPicture(int width, const std::function<std::optional<Picture>(const SeenScreen&)>& expected,
                               Milliseconds limit = 30s, bool blinkPhases = true) const {
        std::string report = "no frame";
        std::vector<bool> on, off;
        bool cursorOn = false, cursorOff = false;
        const bool matched = waitUntil([&] {
            const WindowScreen seen = screen(width);
            if (seen.cells.empty()) return false;
            const std::optional<Picture> wanted = expected(seen.seen);
            if (!wanted) {
                report = "not yet:\n" + testing::screenText(seen.seen);
                return false;
            }
            if (!seen.problems.empty()) {
                report = seen.problems.front();
                return false;
            }
            if (!seen.marginEven || (seen.border && *seen.border != wanted->border)) {
                report = "the margin is not all " + testing::colourName(wanted->border) +
                         (seen.border ? ", it shows " + testing::colourName(*seen.border) : "");
                return false;
            }
            const Comparison comparison = compareWindow(*wanted, seen);
            if (!comparison.differences.empty()) {
                report.clear();
                for (std::size_t i = 0; i < comparison.differences.size() && i < 6; ++i) {
                    report += comparison.differences[i] + "\n";
                }
                return false;
            }
            if (seen.cursor && seen.cursor != wanted->cursor) {
                report = "a cursor where the picture has none";
                return false;
            }
            (seen.cursor ? cursorOn : cursorOff) = true;
            if (!blinkPhases) return true;
            on.resize(comparison.on.size(), false);
            off.resize(comparison.off.size(), false);
            bool all = !wanted->cursor || (cursorOn && cursorOff);
            report = all ? "blinking cells not seen in both phases" : "the cursor not seen blinking";
            for (std::size_t i = 0; i < wanted->cells.size(); ++i) {
                on[i] = on[i] || comparison.on[i];
                off[i] = off[i] || comparison.off[i];
                const Shown& cell = wanted->cells[i];
                if (cell.blink && cell.glyph != " " && !(on[i] && off[i])) all = false;
            }
            return all;
        }, limit, 20ms);
        return matched ? "" : report;
    }

    std::string waitForPicture(const Picture& picture, Milliseconds limit = 30s, bool blinkPhases = true) const {
        return waitForPicture(picture.width, [&](const SeenScreen&) { return std::optional<Picture>(picture); },
                              limit, blinkPhases);
    }

    void type(const std::string& text) const { server_.run({"xdotool", "type", "--delay", "20", text}); }
    void press(const std::string& key) const { server_.run({"xdotool", "key", key}); }

    // Closes the window as its close button does.
    void close() const { server_.run({"wmctrl", "-i", "-c", window_}); }

    std::optional<int> status(Milliseconds limit = 20s) { return game_->status(limit); }
    std::string errors() const { return fileBytes(errors_); }
    const XServer& server() const { return server_; }
    XServer& server() { return server_; }
    const std::string& windowId() const { return window_; }

private:
    Setup setup_;
    ScratchDirectory logs_;
    XServer server_;
    VgaFont font_;
    std::filesystem::path errors_;
    std::unique_ptr<Background> game_;
    std::string window_;
};

// Says why the window cannot be tested here, or "".
inline std::string missingWindowTools() {
#ifndef LEXUMO_WITH_WINDOW
    return "lexumo91 is built without the window (SDL2)";
#endif
    if (const std::string missing = missingTools(); !missing.empty()) return missing;
    for (const char* tool : {"Xvfb", "xdotool", "xwd", "wmctrl", "openbox"}) {
        if (testing::runCommand({"sh", "-c", std::string("command -v ") + tool}).status != 0) {
            return std::string(tool) + " is not installed";
        }
    }
    return "";
}

}  // namespace lexumo::acceptance
