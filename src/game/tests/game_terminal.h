#pragma once

// The built game on a real terminal: tmux runs it on a sped-up clock in a
// directory of its own, types as a player would and reads the screen back
// as a grid of cells in palette colours.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/terminal_picture.h"
#include "console/tests/scratch_directory.h"
#include "console/tests/tmux_session.h"

namespace lexumo::acceptance {

using namespace std::chrono_literals;
using Milliseconds = std::chrono::milliseconds;

// The game's clock runs this many times faster than the wall clock, so a
// three-minute round takes nine seconds.
constexpr int CLOCK_SPEED = 20;

constexpr int UNKNOWN_COLOUR = -2;  // a terminal colour outside the palette
constexpr int DEFAULT_COLOUR = -1;  // the terminal's own default

const std::string_view COLOUR_NAMES[16] = {
    "black", "blue",      "green",       "cyan",       "red",       "magenta",
    "brown", "white",     "grey",        "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow", "bright white"};

inline std::string colourName(int colour) {
    if (colour == DEFAULT_COLOUR) return "default";
    if (colour < 0 || colour > 15) return "unknown";
    return std::string(COLOUR_NAMES[colour]);
}

// ---------------------------------------------------------------------------
// What the terminal shows.

// One terminal cell: its glyph (UTF-8) in palette colours, and the blink
// attribute as the terminal was told it. The game blinks cells itself, by
// drawing them blank in the off phase, so its blinking shows over time.
struct SeenCell {
    std::string glyph = " ";
    int fg = DEFAULT_COLOUR;
    int bg = DEFAULT_COLOUR;
    bool blink = false;
};

struct SeenScreen {
    int rows = 0;
    int columns = 0;
    std::vector<SeenCell> cells;

    // Counted from 0, as the terminal counts.
    const SeenCell& at(int row, int column) const { return cells[static_cast<std::size_t>(row * columns + column)]; }

    std::string text(int row) const {
        std::string line;
        for (int column = 0; column < columns; ++column) line += at(row, column).glyph;
        return line;
    }
};

// The palette colour that a 256-colour terminal colour stands for.
inline int paletteOf256(int code) {
    for (int colour = 0; colour < 16; ++colour) {
        if (VGA_IN_256_COLOURS[colour] == code) return colour;
    }
    return UNKNOWN_COLOUR;
}

inline int paletteOfAnsi(int code) {
    for (int colour = 0; colour < 8; ++colour) {
        if (ANSI_COLOURS[colour] == code) return colour;
    }
    return UNKNOWN_COLOUR;
}

// Applies one SGR sequence's parameters to `style`.
inline void applySgr(std::string_view parameters, SeenCell& style) {
    std::vector<int> codes;
    std::string code;
    std::istringstream in{std::string(parameters)};
    while (std::getline(in, code, ';')) codes.push_back(code.empty() ? 0 : std::atoi(code.c_str()));
    if (codes.empty()) codes.push_back(0);
    for (std::size_t k = 0; k < codes.size(); ++k) {
        const int n = codes[k];
        if (n == 0) {
            style = SeenCell{};
        } else if (n == 5) {
            style.blink = true;
        } else if (n == 25) {
            style.blink = false;
        } else if ((n == 38 || n == 48) && k + 2 < codes.size() && codes[k + 1] == 5) {
            (n == 38 ? style.fg : style.bg) = paletteOf256(codes[k + 2]);
            k += 2;
        } else if (n >= 30 && n <= 37) {
            style.fg = paletteOfAnsi(n - 30);
        } else if (n >= 90 && n <= 97) {
            style.fg = paletteOfAnsi(n - 90) + 8;
        } else if (n >= 40 && n <= 47) {
            style.bg = paletteOfAnsi(n - 40);
        } else if (n == 39) {
            style.fg = DEFAULT_COLOUR;
        } else if (n == 49) {
            style.bg = DEFAULT_COLOUR;
        }
    }
}

// Decodes `capture-pane -p -e -N`: UTF-8 text with SGR changes, the style
// carried from row to row.
inline SeenScreen decodeCapture(const std::string& capture, int rows, int columns) {
    SeenScreen screen{rows, columns, std::vector<SeenCell>(static_cast<std::size_t>(rows * columns))};
    SeenCell style;
    int row = 0;
    int column = 0;
    for (std::size_t i = 0; i < capture.size() && row < rows;) {
        const auto c = static_cast<unsigned char>(capture[i]);
        if (c == '\n') {
            ++row;
            column = 0;
            ++i;
        } else if (c == 0x1b && i + 1 < capture.size() && capture[i + 1] == '[') {
            const std::size_t end = capture.find_first_of("ABCDEFGHJKSTfmhl", i + 2);
            if (end == std::string::npos) break;
            if (capture[end] == 'm') applySgr(std::string_view(capture).substr(i + 2, end - i - 2), style);
            i = end + 1;
        } else {
            const std::size_t length = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
            if (column < columns) {
                SeenCell cell = style;
                cell.glyph = capture.substr(i, length);
                screen.cells[static_cast<std::size_t>(row * columns + column)] = cell;
            }
            ++column;
            i += length;
        }
    }
    return screen;
}

// Where the console's screen stands on a terminal of `rows` x `columns`: a
// 40-column screen takes two terminal columns per cell once the terminal
// has 80 x 24, and the image is centred. On 24 rows the console row
// `firstRow` (1 or 2) stands on the top row; 0 when neither outer row may
// be left out.
struct Layout {
    int width;
    int scale;
    int top;
    int left;
    int firstRow;
    bool fits;
};

inline Layout layoutOf(int width, int rows, int columns, int firstRow = 1) {
    const int scale = width == 40 && rows >= 24 && columns >= 80 ? 2 : 1;
    return {width, scale, std::max(0, (rows - 25) / 2), (columns - width * scale) / 2, firstRow,
            rows >= 24 && columns >= width * scale && firstRow != 0};
}

// ---------------------------------------------------------------------------
// What the players should see.

// One console cell as the players should see it.
struct Shown {
    std::string glyph = " ";
    int fg = 7;
    int bg = 0;
    bool blink = false;
};

// A console position, counted from 1.
struct Position {
    int row;
    int column;
    bool operator==(const Position&) const = default;
};

// A whole console screen as the players should see it, drawn with the
// colour numbers the game passes (foreground 16-31 blinks, backgrounds 8-15
// show as 0-7), and the border around it.
struct Picture {
    int width;
    int border = 0;
    std::vector<Shown> cells;
    std::optional<Position> cursor;  // shown only during line entry

    Picture(int screenWidth, int background)
        : width(screenWidth), cells(static_cast<std::size_t>(25 * screenWidth), Shown{" ", 7, background % 8, false}) {}

    Shown& at(int row, int column) { return cells[static_cast<std::size_t>((row - 1) * width + column - 1)]; }
    const Shown& at(int row, int column) const {
        return cells[static_cast<std::size_t>((row - 1) * width + column - 1)];
    }

    // Writes UTF-8 `text` from (row, column) on.
    Picture& put(int row, int column, std::string_view text, int foreground, int background) {
        for (std::size_t i = 0; i < text.size();) {
            const auto c = static_cast<unsigned char>(text[i]);
            const std::size_t length = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
            at(row, column++) = Shown{std::string(text.substr(i, length)), foreground % 16, background % 8,
                                      foreground >= 16};
            i += length;
        }
        return *this;
    }
};

inline std::string repeated(std::string_view piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

// What fills the right half of a doubled cell.
inline std::string rightHalf(const std::string& glyph) {
    if (glyph == "░" || glyph == "▒" || glyph == "▓" || glyph == "█") return glyph;
    if (glyph == "═" || glyph == "╔" || glyph == "╚") return "═";
    return " ";
}

inline std::string describe(const SeenCell& cell) {
    return "\"" + cell.glyph + "\" " + colourName(cell.fg) + " on " + colourName(cell.bg);
}

inline std::string describe(const Shown& cell) {
    return "\"" + cell.glyph + "\" " + colourName(cell.fg) + " on " + colourName(cell.bg) +
           (cell.blink ? ", blinking" : "");
}

// How a frame matches a picture. Blinking cells may be caught in either
// phase; `on` and `off` say which phases each was seen in.
struct Comparison {
    std::vector<std::string> differences;
    std::vector<bool> on;
    std::vector<bool> off;
};

// True when console row `row` of `picture` shows nothing: blanks on one
// background, without the cursor.
inline bool showsNothing(const Picture& picture, int row) {
    if (picture.cursor && picture.cursor->row == row) return false;
    for (int column = 1; column <= picture.width; ++column) {
        const Shown& cell = picture.at(row, column);
        if (cell.glyph != " " || cell.bg != picture.at(row, 1).bg) return false;
    }
    return true;
}

// The console row on the terminal's top row: on 24 rows row 25 is left out
// if it shows nothing, else row 1; 0 when neither may go.
inline int firstRowShown(const Picture& picture, int rows) {
    if (rows != 24) return 1;
    if (showsNothing(picture, 25)) return 1;
    return showsNothing(picture, 1) ? 2 : 0;
}

inline Layout layoutOf(const Picture& picture, int rows, int columns) {
    return layoutOf(picture.width, rows, columns, firstRowShown(picture, rows));
}

inline bool sameCell(const SeenCell& seen, const Shown& wanted) {
    // A blank's foreground cannot be seen, so only its background counts.
    if (seen.bg != wanted.bg || (seen.blink && !wanted.blink)) return false;
    if (wanted.glyph == " ") return seen.glyph == " ";
    return seen.glyph == wanted.glyph && seen.fg == wanted.fg;
}

inline Comparison compare(const Picture& picture, const SeenScreen& frame) {
    Comparison result;
    result.on.assign(picture.cells.size(), false);
    result.off.assign(picture.cells.size(), false);
    const Layout layout = layoutOf(picture, frame.rows, frame.columns);
    if (!layout.fits) {
        result.differences.push_back("the screen does not fit the terminal");
        return result;
    }
    Shown margin{" ", 7, picture.border, false};
    for (int row = 0; row < frame.rows; ++row) {
        std::string wrong;
        for (int column = 0; column < frame.columns; ++column) {
            const SeenCell& seen = frame.at(row, column);
            const int consoleRow = row - layout.top + layout.firstRow;
            const int offset = column - layout.left;
            const int consoleColumn = offset / layout.scale + 1;
            const bool inside = consoleRow >= 1 && consoleRow <= 25 && offset >= 0 && consoleColumn <= picture.width;
            if (!inside) {
                if (!sameCell(seen, margin) && wrong.empty()) {
                    wrong = "terminal column " + std::to_string(column + 1) + " (margin): want " +
                            describe(margin) + ", see " + describe(seen);
                }
                continue;
            }
            const std::size_t index = static_cast<std::size_t>((consoleRow - 1) * picture.width + consoleColumn - 1);
            const Shown& wanted = picture.cells[index];
            const bool rightHalfCell = offset % layout.scale == 1;
            Shown lit = wanted;
            if (rightHalfCell) lit.glyph = rightHalf(wanted.glyph);
            const Shown dark{" ", wanted.fg, wanted.bg, true};
            bool matches = sameCell(seen, lit);
            // A cell the terminal blinks by its own attribute shows both
            // phases at once.
            if (wanted.blink && wanted.glyph != " " && !rightHalfCell) {
                if (matches) result.on[index] = true;
                if (sameCell(seen, dark) || (matches && seen.blink)) result.off[index] = true;
            }
            matches = matches || (wanted.blink && sameCell(seen, dark));
            if (!matches && wrong.empty()) {
                wrong = "column " + std::to_string(consoleColumn) + (rightHalfCell ? " (right half)" : "") +
                        ": want " + describe(wanted) + ", see " + describe(seen);
            }
        }
        if (!wrong.empty()) {
            const int consoleRow = row - layout.top + layout.firstRow;
            std::string wantedText;
            if (consoleRow >= 1 && consoleRow <= 25) {
                for (int column = 1; column <= picture.width; ++column) wantedText += picture.at(consoleRow, column).glyph;
            }
            result.differences.push_back("row " + std::to_string(consoleRow) + ", " + wrong + "\n    want |" +
                                         wantedText + "|\n    see  |" + frame.text(row) + "|");
        }
    }
    return result;
}

inline std::string screenText(const SeenScreen& frame) {
    std::string text;
    for (int row = 0; row < frame.rows; ++row) text += "    |" + frame.text(row) + "|\n";
    return text;
}

// The console cell at (row, column), counted from 1, as `frame` shows it.
inline const SeenCell& consoleCell(const SeenScreen& frame, int width, int row, int column) {
    const Layout layout = layoutOf(width, frame.rows, frame.columns);
    return frame.at(layout.top + row - 1, layout.left + (column - 1) * layout.scale);
}


// ---------------------------------------------------------------------------
// The game in tmux.

// The preload library of Debian's faketime, as the faketime command sets it.
inline std::string fakeTimeLibrary() {
    static const std::string library = [] {
        const tmux::CommandResult result = tmux::runCommand({"faketime", "-f", "+0", "printenv", "LD_PRELOAD"});
        std::string path = result.status == 0 ? result.output : "";
        while (!path.empty() && path.back() == '\n') path.pop_back();
        return path;
    }();
    return library;
}

using lexumo::testing::ScratchDirectory;

inline std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The names in `directory`, sorted.
inline std::vector<std::string> namesIn(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// What the shell shows once the game has ended.
struct ShellReport {
    int status = -1;          // the game's exit status as the shell saw it
    bool ttyAsBefore = false; // stty -g the same as before the game
    std::string modes;        // stty -a
    std::string firstRow;     // the shell's screen is back: its first row
    bool cursorVisible = false;
    bool alternateScreen = true;
};

// Runs the game from a shell on the pane: the shell notes the terminal's
// modes, runs the game on the sped-up clock, then reports its status and
// whether the modes came back, and stays for the reading.
const std::string GAME_SHELL =
    R"sh(cd "$1" || exit 1; before=$(stty -g); echo "before the game"; )sh"
    R"sh(LD_PRELOAD="$2" FAKETIME="$3" ASAN_OPTIONS="verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" "$4"; )sh"
    R"sh(status=$?; if [ "$(stty -g)" = "$before" ]; then tty=same; else tty=changed; fi; )sh"
    R"sh(echo "EXIT=$status TTY=$tty"; stty -a; exec sleep 3600)sh";

inline std::string gameBinary() {
    const char* path = std::getenv("LEXUMO91_BINARY");
    return path ? path : "";
}

// Says why the game cannot be run here, or "".
inline std::string missingTools() {
    if (gameBinary().empty()) return "LEXUMO91_BINARY names no program";
    if (fakeTimeLibrary().empty()) return "faketime is not installed (Debian package faketime)";
    return "";
}

// The shell that runs the game (GAME_SHELL, or a script of the same
// arguments) and what it finds in its environment besides LC_ALL.
struct GameShell {
    std::string script = GAME_SHELL;
    std::vector<std::string> environment{"TERM=tmux-256color"};
};

class GameTerminal {
public:
    GameTerminal(int columns, int rows, const std::filesystem::path& directory, int clockSpeed = CLOCK_SPEED,
                 const GameShell& shell = {})
        : columns_(columns), rows_(rows) {
        std::vector<std::string> command{"env", "LC_ALL=C.UTF-8"};
        command.insert(command.end(), shell.environment.begin(), shell.environment.end());
        command.insert(command.end(), {"sh", "-c", shell.script, "sh", directory.string(), fakeTimeLibrary(),
                                       "+0 x" + std::to_string(clockSpeed), gameBinary()});
        session_ = std::make_unique<tmux::Session>(columns, rows, command);
    }

    SeenScreen frame() const {
        return decodeCapture(tmux::runCommand(tmuxCommand({"capture-pane", "-p", "-e", "-N"})).output, rows_,
                             columns_);
    }

    std::string plainText() const { return session_->capture(); }

    // The terminal cursor, counted from 0, when it is shown.
    std::optional<std::pair<int, int>> terminalCursor() const {
        std::istringstream in(session_->display("#{cursor_flag} #{cursor_x} #{cursor_y}"));
        int shown = 0, x = 0, y = 0;
        in >> shown >> x >> y;
        if (!shown) return std::nullopt;
        return std::pair{y, x};
    }

    // Types `text` as it is, each character a key.
    void type(const std::string& text) const { session_->sendKeys({"-l", "--", text}); }
    // Presses keys by their tmux names ("Enter", "Space", "F1").
    void press(const std::string& key) const { session_->sendKeys({key}); }

    void resize(int columns, int rows) {
        session_->resize(columns, rows);
        columns_ = columns;
        rows_ = rows;
    }

    // Asks the tmux server itself: kill-pane, kill-server.
    tmux::CommandResult tmuxRun(const std::vector<std::string>& args) const {
        return tmux::runCommand(tmuxCommand(args));
    }

    // The game's process: the pane's shell's child running the binary.
    pid_t gameProcess() const {
        pid_t found = 0;
        const std::string shell = session_->display("#{pane_pid}");
        const std::filesystem::path binary = std::filesystem::canonical(gameBinary());
        tmux::Session::waitUntil([&] {
            std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
            for (pid_t child; children >> child;) {
                std::error_code error;
                if (std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe", error) == binary) {
                    found = child;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    // Polls fast until `done` holds or `limit` passes.
    static bool poll(const std::function<bool()>& done, Milliseconds limit, Milliseconds interval = 2ms) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(interval);
        }
    }

    // Waits until the terminal shows what `expected` makes of the frame
    // (nothing: not yet), cursor included, with every blinking text seen in
    // both phases unless `blinkPhases` is off (for a screen that stays up
    // only briefly). Returns "" when it did, else what was wrong last.
    std::string waitForPicture(const std::function<std::optional<Picture>(const SeenScreen&)>& expected,
                               Milliseconds limit = 30s, bool blinkPhases = true,
                               Milliseconds interval = 10ms) const {
        std::string report = "no frame";
        std::vector<bool> on;
        std::vector<bool> off;
        const bool matched = poll(
            [&] {
                const SeenScreen seen = frame();
                const std::optional<Picture> wanted = expected(seen);
                if (!wanted) {
                    report = "not yet:\n" + screenText(seen);
                    return false;
                }
                const Picture& picture = *wanted;
                Comparison comparison = compare(picture, seen);
                if (!comparison.differences.empty()) {
                    report.clear();
                    for (std::size_t i = 0; i < comparison.differences.size() && i < 6; ++i) {
                        report += comparison.differences[i] + "\n";
                    }
                    return false;
                }
                const std::string cursor = cursorProblem(picture);
                if (!cursor.empty()) {
                    report = cursor;
                    return false;
                }
                if (!blinkPhases) return true;
                on.resize(comparison.on.size(), false);
                off.resize(comparison.off.size(), false);
                report = "blinking cells not seen in both phases:";
                bool all = true;
                for (std::size_t i = 0; i < picture.cells.size(); ++i) {
                    on[i] = on[i] || comparison.on[i];
                    off[i] = off[i] || comparison.off[i];
                    const Shown& cell = picture.cells[i];
                    if (cell.blink && cell.glyph != " " && !(on[i] && off[i])) {
                        all = false;
                        report += " (" + std::to_string(i / static_cast<std::size_t>(picture.width) + 1) + "," +
                                  std::to_string(i % static_cast<std::size_t>(picture.width) + 1) + ")";
                    }
                }
                return all;
            },
            limit, interval);
        return matched ? "" : report;
    }

    std::string waitForPicture(const Picture& picture, Milliseconds limit = 30s, bool blinkPhases = true,
                               Milliseconds interval = 10ms) const {
        return waitForPicture([&](const SeenScreen&) { return std::optional<Picture>(picture); }, limit,
                              blinkPhases, interval);
    }

    bool waitForText(const std::string& text, Milliseconds limit = 30s, Milliseconds interval = 10ms) const {
        return poll([&] { return plainText().find(text) != std::string::npos; }, limit, interval);
    }

    // Waits for the shell's report after the game, and reads the terminal
    // as the shell has it back.
    std::optional<ShellReport> waitForEnd(Milliseconds limit = 20s) const {
        std::string text;
        if (!poll([&] { return (text = plainText()).find("EXIT=") != std::string::npos; }, limit, 20ms)) {
            return std::nullopt;
        }
        // stty -a follows the status line; let it be written.
        poll([&] { return (text = plainText()).find("eol2") != std::string::npos; }, 5s, 20ms);
        ShellReport report;
        const std::size_t at = text.find("EXIT=");
        report.status = std::atoi(text.c_str() + at + 5);
        report.ttyAsBefore = text.find("TTY=same", at) != std::string::npos;
        report.modes = text.substr(text.find('\n', at) + 1);
        report.firstRow = text.substr(0, text.find('\n'));
        report.firstRow.erase(report.firstRow.find_last_not_of(' ') + 1);
        std::istringstream flags(session_->display("#{cursor_flag} #{alternate_on}"));
        int cursor = 0, alternate = 1;
        flags >> cursor >> alternate;
        report.cursorVisible = cursor == 1;
        report.alternateScreen = alternate == 1;
        return report;
    }

private:
    std::string cursorProblem(const Picture& picture) const {
        const std::optional<std::pair<int, int>> cursor = terminalCursor();
        const Layout layout = layoutOf(picture, rows_, columns_);
        std::optional<std::pair<int, int>> wanted;
        if (picture.cursor) {
            wanted = std::pair{layout.top + picture.cursor->row - layout.firstRow,
                               layout.left + (picture.cursor->column - 1) * layout.scale};
        }
        if (cursor == wanted) return "";
        auto text = [](const std::optional<std::pair<int, int>>& at) {
            return at ? "terminal row " + std::to_string(at->first + 1) + ", column " + std::to_string(at->second + 1)
                      : std::string("hidden");
        };
        return "cursor: want " + text(wanted) + ", see " + text(cursor);
    }

    std::vector<std::string> tmuxCommand(const std::vector<std::string>& args) const {
        std::vector<std::string> argv{"env", "LC_ALL=C.UTF-8", "tmux", "-u", "-S", socketPath()};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }

    const std::string& socketPath() const {
        if (socket_.empty()) socket_ = session_->display("#{socket_path}");
        return socket_;
    }

    int columns_;
    int rows_;
    std::unique_ptr<tmux::Session> session_;
    mutable std::string socket_;
};

// The terminal's modes as stty -a lists them include `mode` (and not its
// negation "-mode").
inline bool hasMode(const std::string& modes, const std::string& mode) {
    std::istringstream words(modes);
    for (std::string word; words >> word;) {
        if (word == mode) return true;
    }
    return false;
}

// The terminal is handed back: the shell's screen with its first row, the
// cursor shown, the modes as they were (cooked, with echo), and the status.
// tmux 3.2 and later garble the screen under the alternate one when the
// pane was resized meanwhile (tmux issue 3510), so a test that resized
// leaves out the first row.
inline void expectHandedBack(const std::optional<ShellReport>& report, int status, bool resized = false) {
    ASSERT_TRUE(report.has_value()) << "the game did not end";
    EXPECT_EQ(report->status, status);
    EXPECT_TRUE(report->ttyAsBefore) << report->modes;
    EXPECT_TRUE(hasMode(report->modes, "icanon") && hasMode(report->modes, "echo") &&
                hasMode(report->modes, "isig"))
        << report->modes;
    if (!resized) {
        EXPECT_EQ(report->firstRow, "before the game");
    }
    EXPECT_TRUE(report->cursorVisible);
    EXPECT_FALSE(report->alternateScreen);
}

}  // namespace lexumo::acceptance
