// The demo program on a real terminal: tmux runs it, types keys and reports
// what the terminal shows, colours as SGR parameters.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/terminal/terminal.h"
#include "console/terminal_picture.h"
#include "console/testing/command.h"
#include "console/testing/described_terminal.h"
#include "console/testing/pty/pty_program.h"
#include "console/testing/shell_report.h"
#include "console/testing/tmux_session.h"
#include "console/testing/wait.h"

namespace lexumo {
namespace {

using testing::SeenCell;
using testing::SeenScreen;
using testing::TmuxSession;
using testing::waitUntil;

std::string demoPath() {
    const char* path = std::getenv("LEXUMO91_TERMINAL_DEMO");
    return path ? path : "";
}

// A 40-column line of text as a doubled screen shows it.
std::string doubled(const std::string& text) {
    std::string wide;
    for (char c : text) {
        wide += c;
        wide += ' ';
    }
    return wide;
}

std::string indexed(const char* plane, int colour) {
    return std::string(plane) + ";5;" + std::to_string(colour);
}

class RealTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        if (demoPath().empty()) {
            GTEST_FAIL() << "LEXUMO91_TERMINAL_DEMO names no program";
        }
    }

    // The demo on a terminal of type `type`, up once its title shows; a
    // `terminfo` folder holds a type of the tests' own.
    void start(int columns = 80, int rows = 25, const std::string& type = "tmux-256color",
               const std::string& locale = "C.UTF-8", const std::string& terminfo = "") {
        std::vector<std::string> command{"env", "TERM=" + type, "LC_ALL=" + locale};
        if (!terminfo.empty()) {
            command.push_back("TERMINFO=" + terminfo);
        }
        const std::vector<std::string> shell = testing::reportingShell(".", {demoPath()});
        command.insert(command.end(), shell.begin(), shell.end());
        session = std::make_unique<TmuxSession>(columns, rows, command);
        ASSERT_TRUE(session->waitForText(doubled("TERMINAL TEST"))) << session->capture();
    }

    // Types `key` and waits until row 20 shows the key's codes.
    void expectKeyCodes(const std::string& key, const std::string& codes) {
        session->sendKeys({key});
        EXPECT_TRUE(waitUntil([&] { return session->row(19).starts_with(doubled("KEY " + codes + " ")); }))
            << key << " gives " << session->row(19);
    }

    // The demo's process, from the number it shows on row 25.
    pid_t demoProcess() const {
        std::string digits;
        for (char c : session->row(24)) {
            if (c >= '0' && c <= '9') digits += c;
        }
        return static_cast<pid_t>(std::stoi(digits));
    }

    void expectEndedAndRestored(int status) {
        testing::expectHandedBack(testing::waitForShellReport(*session), status);
    }

    std::unique_ptr<TmuxSession> session;
};

TEST_F(RealTerminal, DrawsGlyphsInDoubledCells) {
    ASSERT_NO_FATAL_FAILURE(start());
    const SeenScreen rows = session->screen();
    EXPECT_EQ(rows.text(2, 2, 8), "░░▒▒▓▓██");
    EXPECT_EQ(rows.text(3, 2, 10), "╔═══════╗ ");
    EXPECT_EQ(rows.text(4, 2, 10), "║   X   ║ ");
    EXPECT_EQ(rows.text(5, 2, 10), "╚═══════╝ ");
    EXPECT_EQ(rows.text(3, 18, 6), "┌───┐ ");
    EXPECT_EQ(rows.text(4, 18, 6), "│   │ ");
    EXPECT_EQ(rows.text(5, 18, 6), "└───┘ ");
    EXPECT_EQ(rows.text(8, 2, 4), "é é ");
    EXPECT_EQ(session->display("#{cursor_flag}"), "0");
}

// tmux reports line-drawing cells as the set's letters between SO and SI.
TEST_F(RealTerminal, DrawsLineGlyphsFromTheLineDrawingSetWithoutUtf8) {
    ASSERT_NO_FATAL_FAILURE(start(80, 25, "tmux-256color", "C"));
    const std::string shown = session->captureEscaped();
    EXPECT_NE(shown.find("\x0e" "aaaaaa00\x0f"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\x0e" "lqqqqqqqk\x0f"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\x0e" "x\x0f   X   \x0e" "x\x0f"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\x0e" "mqqqj\x0f"), std::string::npos) << shown;
    EXPECT_TRUE(session->row(8).starts_with("  ? ? ")) << session->row(8);  // é is not in this locale
}

// A VT100 shifts to the line-drawing set only once told which set that is
// (its enacs); until then the glyphs show as the set's letters.
TEST_F(RealTerminal, DrawsLineGlyphsOnAVt100) {
    ASSERT_NO_FATAL_FAILURE(start(80, 25, "vt100", "C"));
    const std::string shown = session->captureEscaped();
    EXPECT_NE(shown.find("\x0e" "aaaaaa00\x0f"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\x0e" "lqqqqqqqk\x0f"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\x0e" "mqqqj\x0f"), std::string::npos) << shown;
}

// Where the terminal cannot hide its cursor (a VT100), it must stand at the
// console's cursor, not where the last glyph was written: it is put there at
// each wait. (A hidden cursor is left where it is.)
TEST_F(RealTerminal, LeavesTheCursorAtTheConsoleCursorAtEveryWait) {
    ASSERT_NO_FATAL_FAILURE(start(80, 25, "vt100", "C"));
    const auto place = [&] { return session->display("#{cursor_x} #{cursor_y}"); };
    EXPECT_TRUE(waitUntil([&] { return place() == "18 19"; })) << place();
    expectKeyCodes("F1", "0 59");  // written on the cursor's row, past it
    EXPECT_EQ(place(), "18 19");
    session->resize(120, 40);
    ASSERT_TRUE(waitUntil([&] { return session->row(7).find(doubled("TERMINAL TEST")) != std::string::npos; }));
    EXPECT_TRUE(waitUntil([&] { return place() == "38 26"; })) << place();
}

// With `am` and no `xenl` a glyph in the last cell scrolls the screen, so
// that cell is never written.
TEST_F(RealTerminal, LeavesTheLastCellAloneWhereWritingItWouldScroll) {
    const testing::DescribedTerminal scrolling("lexumo-scrolls", "xenl@, use=tmux-256color,");
    ASSERT_EQ(scrolling.problem(), "");
    ASSERT_NO_FATAL_FAILURE(start(80, 25, "lexumo-scrolls", "C.UTF-8", scrolling.folder()));
    const SeenScreen rows = session->screen();
    EXPECT_EQ(rows.at(24, 78).bg, indexed("48", VGA_IN_256_COLOURS[0]));
    EXPECT_EQ(rows.at(24, 79).bg, "");
    EXPECT_TRUE(session->row(0).starts_with(doubled("        LEXUMO 91"))) << session->capture();
}

TEST_F(RealTerminal, ShowsThePaletteAsCloseVgaColoursIn256Colours) {
    ASSERT_NO_FATAL_FAILURE(start());
    const SeenScreen rows = session->screen();
    EXPECT_EQ(rows.at(0, 0).fg, indexed("38", 227));  // yellow
    EXPECT_EQ(rows.at(0, 0).bg, indexed("48", 19));   // on blue
    EXPECT_EQ(rows.at(3, 2).fg, indexed("38", 231));  // white
    EXPECT_EQ(rows.at(3, 2).bg, indexed("48", 124));  // on red
    EXPECT_EQ(rows.at(11, 2).fg, indexed("38", 130)); // brown
    for (int colour = 0; colour < 16; ++colour) {
        for (int half = 0; half < 2; ++half) {
            const SeenCell& cell = rows.at(7, 2 + 2 * colour + half);
            EXPECT_EQ(cell.glyph, "█") << colour;
            EXPECT_EQ(cell.fg, indexed("38", VGA_IN_256_COLOURS[colour])) << colour;
            EXPECT_FALSE(cell.bold) << colour;
        }
    }
    for (int colour = 0; colour < 8; ++colour) {
        EXPECT_EQ(rows.at(8, 2 + 2 * colour).bg, indexed("48", VGA_IN_256_COLOURS[colour])) << colour;
        EXPECT_EQ(rows.at(8, 3 + 2 * colour).bg, indexed("48", VGA_IN_256_COLOURS[colour])) << colour;
    }
}

TEST_F(RealTerminal, ShowsBrightColoursBoldInEightColours) {
    ASSERT_NO_FATAL_FAILURE(start(80, 25, "screen"));
    const SeenScreen rows = session->screen();
    EXPECT_EQ(rows.at(0, 0).fg, "33");
    EXPECT_TRUE(rows.at(0, 0).bold);
    EXPECT_EQ(rows.at(0, 0).bg, "44");
    for (int colour = 0; colour < 16; ++colour) {
        const SeenCell& cell = rows.at(7, 2 + 2 * colour);
        EXPECT_EQ(cell.fg, "3" + std::to_string(ANSI_COLOURS[colour % 8])) << colour;
        EXPECT_EQ(cell.bold, colour >= 8) << colour;
    }
    EXPECT_EQ(rows.at(8, 2 + 2 * 6).bg, "43");  // brown's base colour
}

// Phase after phase, the later ones sent as the earlier were, and on after
// the screen has changed between two of them.
TEST_F(RealTerminal, BlinksBlinkingCellsItself) {
    ASSERT_NO_FATAL_FAILURE(start());
    auto blinkCell = [&] { return session->screen().text(9, 2, 2); };
    for (int turn = 0; turn < 4; ++turn) {
        EXPECT_TRUE(waitUntil([&] { return blinkCell() == "* "; })) << turn;
        EXPECT_TRUE(waitUntil([&] { return blinkCell() == "  "; })) << turn;
    }
    EXPECT_EQ(session->screen().text(9, 6, 2), "B ");
    expectKeyCodes("A", "65");
    for (int turn = 0; turn < 3; ++turn) {
        EXPECT_TRUE(waitUntil([&] { return blinkCell() == "* "; })) << turn;
        EXPECT_TRUE(waitUntil([&] { return blinkCell() == "  "; })) << turn;
        EXPECT_TRUE(session->row(19).starts_with(doubled("KEY 65 "))) << session->row(19);
    }
    expectKeyCodes("B", "66");
    EXPECT_TRUE(waitUntil([&] { return blinkCell() == "* "; }));
    EXPECT_TRUE(session->row(19).starts_with(doubled("KEY 66 "))) << session->row(19);
}

struct KeyCodes {
    const char* key;
    const char* codes;
};

TEST_F(RealTerminal, ReportsKeysAsPcCodes) {
    ASSERT_NO_FATAL_FAILURE(start());
    const KeyCodes table[] = {
        {"F1", "0 59"},   {"Up", "0 72"},   {"F12", "0 134"}, {"Home", "0 71"},  {"DC", "0 83"},
        {"PPage", "0 73"}, {"BTab", "0 15"}, {"M-x", "0 45"}, {"Escape", "27"},  {"Enter", "13"},
        {"C-c", "3"},     {"BSpace", "8"},  {"Tab", "9"},     {"é", "130"},      {"A", "65"},
    };
    for (const KeyCodes& entry : table) {
        expectKeyCodes(entry.key, entry.codes);
    }
}

TEST_F(RealTerminal, ShowsTheCursorOnlyWhenAsked) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(session->display("#{cursor_flag}"), "0");
    session->sendKeys({"c"});
    EXPECT_TRUE(waitUntil([&] { return session->display("#{cursor_flag} #{cursor_x} #{cursor_y}") == "1 18 19"; }))
        << session->display("#{cursor_flag} #{cursor_x} #{cursor_y}");
    session->sendKeys({"c"});
    EXPECT_TRUE(waitUntil([&] { return session->display("#{cursor_flag}") == "0"; }));
}

TEST_F(RealTerminal, MapsEightyColumnsOneToOne) {
    ASSERT_NO_FATAL_FAILURE(start());
    session->sendKeys({"w"});
    ASSERT_TRUE(session->waitForText("80 COLUMNS"));
    EXPECT_TRUE(session->row(0).starts_with("80 COLUMNS "));
    EXPECT_EQ(session->screen().text(2, 1, 7), "░▒▓█╔═╗");
}

// A lone Escape becomes the Escape key once no byte follows it in time,
// also when nothing else would wake the program (no blinking cell).
TEST_F(RealTerminal, TakesALoneEscapeOnAScreenWithNothingBlinking) {
    ASSERT_NO_FATAL_FAILURE(start());
    session->sendKeys({"w"});
    ASSERT_TRUE(session->waitForText("80 COLUMNS"));
    session->sendKeys({"Escape"});
    EXPECT_TRUE(waitUntil([&] { return session->row(19).starts_with("KEY 27 "); })) << session->row(19);
}

TEST_F(RealTerminal, CentresTheScreenInTheBorderColour) {
    ASSERT_NO_FATAL_FAILURE(start());
    session->resize(120, 40);
    const std::string title = std::string(20, ' ') + doubled("        LEXUMO 91 TERMINAL TEST         ");
    ASSERT_TRUE(waitUntil([&] { return session->row(7).starts_with(title); })) << session->capture();
    const SeenScreen rows = session->screen();
    const std::string border = indexed("48", VGA_IN_256_COLOURS[4]);
    const std::pair<int, int> margin[] = {{0, 0}, {6, 119}, {7, 0}, {7, 19}, {7, 100}, {32, 60}, {39, 119}};
    for (const auto& [row, column] : margin) {
        EXPECT_EQ(rows.at(row, column).bg, border) << row << "," << column;
    }
    EXPECT_EQ(rows.at(7, 20).bg, indexed("48", 19));
    EXPECT_EQ(rows.text(9, 22, 8), "░░▒▒▓▓██");
}

TEST_F(RealTerminal, AsksForALargerWindowAndGoesOnUnderneath) {
    ASSERT_NO_FATAL_FAILURE(start());
    session->resize(60, 20);
    ASSERT_TRUE(session->waitForText("needs a larger window")) << session->capture();
    EXPECT_TRUE(session->waitForText("at least 40 x 25"));
    session->sendKeys({"F2"});
    session->resize(80, 25);
    EXPECT_TRUE(waitUntil([&] { return session->row(19).starts_with(doubled("KEY 0 60 ")); }))
        << session->capture();
    EXPECT_TRUE(session->row(0).find(doubled("TERMINAL TEST")) != std::string::npos);
}

// The notice's words as the terminal shows them, row by row.
std::string wordsShown(const TmuxSession& session) {
    std::istringstream shown(session.capture());
    std::string words;
    for (std::string word; shown >> word;) words += (words.empty() ? "" : " ") + word;
    return words;
}

TEST_F(RealTerminal, TheNoticeForALargerWindowIsWholeInNarrowTerminals) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string whole = "LEXUMO 91 needs a larger window: at least 40 x 25 characters. "
                              "Enlarge it to see this screen; what you type meanwhile is kept.";
    for (int columns : {30, 20}) {
        session->resize(columns, 25);
        EXPECT_TRUE(waitUntil([&] { return wordsShown(*session) == whole; }))
            << columns << " columns:\n" << session->capture();
    }
}

TEST_F(RealTerminal, HandsTheTerminalBackAfterTheLastKey) {
    ASSERT_NO_FATAL_FAILURE(start());
    session->sendKeys({"q"});
    expectEndedAndRestored(0);
}

TEST_F(RealTerminal, EndsOnSigtermWithTheTerminalHandedBack) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(kill(demoProcess(), SIGTERM), 0);
    expectEndedAndRestored(128 + SIGTERM);
}

TEST_F(RealTerminal, EndsOnSighupWithTheTerminalHandedBack) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(kill(demoProcess(), SIGHUP), 0);
    expectEndedAndRestored(128 + SIGHUP);
}

TEST(NoTerminal, RefusesToRunInOneLineWithAFailingStatus) {
    std::vector<std::string> programs{demoPath()};
    if (const char* game = std::getenv("LEXUMO91_BINARY"); game && std::filesystem::exists(game)) {
        programs.emplace_back(game);
    }
    for (const std::string& program : programs) {
        const testing::CommandResult result = testing::runCommand({program});
        EXPECT_NE(result.status, 0) << program;
        EXPECT_EQ(result.output, "") << program;
        EXPECT_NE(result.errors.find("terminal"), std::string::npos) << result.errors;
        EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << result.errors;
    }
}

// The demo on a pseudo-terminal of 80 x 25 that the test holds, up once
// its first picture is coming.
class PseudoTerminalDemo {
public:
    PseudoTerminalDemo()
        : program_(setup()) {
        readUntil([](const std::string& shown) { return shown.find("░") != std::string::npos; });
    }

    // Reads what the program writes until `enough` holds for all of it;
    // false when the program stops writing first or takes too long.
    bool readUntil(const std::function<bool(const std::string&)>& enough) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!enough(shown_)) {
            if (!program_.read(end - std::chrono::steady_clock::now(), shown_)) {
                return false;
            }
        }
        return true;
    }

    void type(const std::string& keys) const { program_.type(keys); }

    // Closes the terminal, as a closed window does, and gives the status.
    int closeAndWait() {
        program_.closeTerminal();
        return program_.reap().status;
    }

    const std::string& shown() const { return shown_; }

private:
    static testing::PtySetup setup() {
        testing::PtySetup setup;
        setup.argv = {demoPath()};
        setup.environment = {"TERM=tmux-256color", "LC_ALL=C.UTF-8", "LINES", "COLUMNS"};
        return setup;
    }

    testing::PtyProgram program_;
    std::string shown_;
};

TEST(PseudoTerminal, LostTerminalEndsTheProgramWithAFailingStatus) {
    PseudoTerminalDemo demo;
    EXPECT_EQ(demo.closeAndWait(), EXIT_TERMINAL_LOST);
}

TEST(PseudoTerminal, BellsRungInARowAreEachHeard) {
    PseudoTerminalDemo demo;
    const auto bells = [](const std::string& shown) { return std::count(shown.begin(), shown.end(), '\a'); };
    const auto before = bells(demo.shown());
    demo.type("bbbbb");
    EXPECT_TRUE(demo.readUntil([&](const std::string& shown) { return bells(shown) == before + 5; }));
}

}  // namespace
}  // namespace lexumo
