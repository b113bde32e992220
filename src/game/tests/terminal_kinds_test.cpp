// The built game on the terminals people have: a window too narrow for the
// score entry, terminals that cannot show a full screen, and a game
// suspended and resumed from a shell with job control, its window resized
// meanwhile.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <thread>
#include <vector>

#include "console/testing/command.h"
#include "console/testing/described_terminal.h"
#include "game_screens.h"
#include "game_terminal.h"

namespace lexumo::acceptance {
namespace {

// Where nothing has to be caught in passing, a round takes under four
// seconds.
constexpr int FAST_CLOCK_SPEED = 50;

class TerminalKinds : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = missingTools(); !missing.empty()) GTEST_FAIL() << missing;
    }

    void expectText(const std::string& text) {
        ASSERT_TRUE(terminal->waitForText(text)) << "waiting for \"" << text << "\":\n" << terminal->capture();
    }

    void see(const Picture& picture, const std::string& what) {
        const std::string problem = terminal->waitForPicture(picture, 30s, false);
        ASSERT_TRUE(problem.empty()) << what << ":\n" << problem;
    }

    ScratchDirectory directory;
    std::unique_ptr<GameTerminal> terminal;
};

// The 80-column score entry in a 60-column window: the notice says what to
// do, and the score typed under it is the one entered.
TEST_F(TerminalKinds, AScoreTypedUnderTheNarrowWindowNoticeCounts) {
    terminal = std::make_unique<GameTerminal>(60, 25, directory.path(), FAST_CLOCK_SPEED);
    ASSERT_NO_FATAL_FAILURE(expectText("Zelmot"));
    terminal->type("a");
    ASSERT_NO_FATAL_FAILURE(expectText(" HOW MANY PEOPLE ARE PLAYING "));
    terminal->type("1");
    ASSERT_NO_FATAL_FAILURE(expectText(" INITIALS OF PLAYER # 1 ? "));
    terminal->type("z");
    terminal->sendKeys({"Enter"});
    ASSERT_NO_FATAL_FAILURE(expectText("PRESS ANY KEY TO SEE LAST BOARD"));
    terminal->sendKeys({"Space"});
    ASSERT_NO_FATAL_FAILURE(expectText("PRESS ANY KEY TO ENTER SCORES"));
    terminal->sendKeys({"Space"});

    ASSERT_NO_FATAL_FAILURE(expectText("LEXUMO 91 needs a larger window:"));
    const SeenScreen notice = terminal->screen();
    EXPECT_EQ(notice.text(10), std::string(14, ' ') + "LEXUMO 91 needs a larger window:" + std::string(14, ' '));
    EXPECT_EQ(notice.text(11), std::string(16, ' ') + "at least 80 x 24 characters." + std::string(16, ' '));
    EXPECT_EQ(notice.text(13), std::string(15, ' ') + "Enlarge it to see this screen;" + std::string(15, ' '));
    EXPECT_EQ(notice.text(14), std::string(14, ' ') + "what you type meanwhile is kept." + std::string(14, ' '));
    terminal->type("12");
    terminal->sendKeys({"Enter"});

    ASSERT_NO_FATAL_FAILURE(see(totalsScreen({{"Z  ", " 12"}}), "totals"));
    EXPECT_EQ(fileBytes(directory.path() / "LEXUMO91.DAT"), "\"Z  \",12\r\n");
    terminal->type("q");
    expectHandedBack(waitForShellReport(*terminal), 0);
}

// Where the terminal does not switch to an alternate screen, what the game
// drew stays after it ends: it is blanked in the terminal's own colours, so
// that no cell around the shell's prompt keeps a colour the game set.
TEST_F(TerminalKinds, WithoutAnAlternateScreenTheGameLeavesNoColourBehind) {
    terminal = std::make_unique<GameTerminal>(80, 25, directory.path(), FAST_CLOCK_SPEED,
                                              GameShell{{"TERM=tmux-256color"}, false, false});
    ASSERT_NO_FATAL_FAILURE(expectText(doubled("Zelmot")));
    EXPECT_EQ(terminal->display("#{alternate_on}"), "0");
    terminal->type("a");
    ASSERT_NO_FATAL_FAILURE(expectText(doubled(" HOW MANY PEOPLE ARE PLAYING ")));
    terminal->type("1z");
    terminal->sendKeys({"Enter"});
    ASSERT_NO_FATAL_FAILURE(expectText(doubled("PRESS ANY KEY TO SEE LAST BOARD")));
    terminal->sendKeys({"Space"});
    ASSERT_NO_FATAL_FAILURE(expectText(doubled("PRESS ANY KEY TO ENTER SCORES")));
    terminal->sendKeys({"Space"});
    ASSERT_NO_FATAL_FAILURE(expectText("'s SCORE THIS ROUND ? "));
    terminal->type("12");
    terminal->sendKeys({"Enter"});
    ASSERT_NO_FATAL_FAILURE(see(totalsScreen({{"Z  ", " 12"}}), "totals"));
    terminal->type("q");
    const std::optional<testing::ShellReport> report = waitForShellReport(*terminal);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->status, 0);
    const SeenScreen after = terminal->screen();
    int coloured = 0;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            const testing::SeenCell& cell = after.at(row, column);
            coloured += !cell.fg.empty() || !cell.bg.empty();
        }
    }
    EXPECT_EQ(coloured, 0) << terminal->captureEscaped();
}

// Refused at start, as an unknown terminal is: one line naming what the
// terminal lacks, status 1, and the shell's screen untouched.
TEST_F(TerminalKinds, ATerminalThatCannotShowAFullScreenIsRefused) {
    testing::DescribedTerminal noClear("lexumo-no-clear", "cols#80, lines#25, cup=\\E[%i%p1%d;%p2%dH,");
    ASSERT_EQ(noClear.problem(), "");
    struct Case {
        std::vector<std::string> environment;
        std::string line;
    };
    const std::vector<Case> cases{
        {{"TERM=dumb"}, "lexumo91: the terminal \"dumb\" cannot move the cursor to a place on the screen (no cup)"},
        {{"TERM=lexumo-no-clear", "TERMINFO=" + noClear.folder()},
         "lexumo91: the terminal \"lexumo-no-clear\" has neither an alternate screen nor a way to clear the "
         "screen (no smcup, no clear)"},
        {{"TERM=lexumo-unknown"}, "lexumo91: unknown terminal type \"lexumo-unknown\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment.front());
        terminal = std::make_unique<GameTerminal>(200, 25, directory.path(), CLOCK_SPEED,
                                                  GameShell{c.environment, false});
        ASSERT_NO_FATAL_FAILURE(expectHandedBack(waitForShellReport(*terminal), 1));
        const SeenScreen shell = terminal->screen();
        EXPECT_EQ(shell.text(1).substr(0, c.line.size() + 1), c.line + " ");
        EXPECT_EQ(shell.text(2).substr(0, 16), "EXIT=1 TTY=same ");
        EXPECT_EQ(namesIn(directory.path()), std::vector<std::string>{});
    }
}

// A VT100 in the C locale: the title's art from the line-drawing set, not
// as its letters, and the cursor, which a VT100 cannot hide, where the game
// put it (row 24, column 29), not where the last glyph was written.
TEST_F(TerminalKinds, OnAVt100TheTitleDrawsItsArtWithTheCursorWhereTheGamePutIt) {
    terminal = std::make_unique<GameTerminal>(80, 25, directory.path(), CLOCK_SPEED,
                                              GameShell{{"TERM=vt100", "LC_ALL=C"}, false});
    ASSERT_NO_FATAL_FAILURE(expectText(doubled("PRESS ANY KEY TO START GAME")));
    const std::string frame = "\x0e" + std::string(56, 'a') + "\x0f";
    EXPECT_TRUE(waitUntil([&] { return terminal->captureEscaped().find(frame) != std::string::npos; }))
        << terminal->captureEscaped();
    EXPECT_TRUE(waitUntil([&] { return terminal->display("#{cursor_x} #{cursor_y}") == "56 23"; }))
        << terminal->display("#{cursor_x} #{cursor_y}");
    terminal->type("q");
    ASSERT_NO_FATAL_FAILURE(expectText(doubled(" HOW MANY PEOPLE ARE PLAYING ")));
}

// How the game is stopped.
enum class Stop { CtrlZ, Sigtstp, Sigstop };

struct Suspension {
    const char* name;
    Stop stop;
    const char* stoppedLine;  // what the shell says once the game has stopped
};

void PrintTo(const Suspension& suspension, std::ostream* out) { *out << suspension.name; }

class Suspended : public TerminalKinds, public ::testing::WithParamInterface<Suspension> {};

// Stopped in the middle of a line entry, the window resized while the shell
// has the terminal, continued: the screen comes back whole in the new size
// and the entry goes on where it was.
TEST_P(Suspended, ComesBackInTheNewSizeWithTheEntryWhereItWas) {
    terminal = std::make_unique<GameTerminal>(80, 25, directory.path(), CLOCK_SPEED,
                                              GameShell{{"TERM=tmux-256color"}, true});
    ASSERT_NO_FATAL_FAILURE(expectText(doubled("Zelmot")));
    const pid_t game = terminal->gameProcess();
    ASSERT_GT(game, 0);
    terminal->type("a");
    ASSERT_NO_FATAL_FAILURE(expectText(doubled(" HOW MANY PEOPLE ARE PLAYING ")));
    terminal->type("3");
    terminal->type("jo");
    Picture entry = initialsScreen();
    putInitialsPrompt(entry, 5, 1, "jo");
    ASSERT_NO_FATAL_FAILURE(see(entry, "the entry before the stop"));

    const Stop stop = GetParam().stop;
    if (stop == Stop::CtrlZ) {
        terminal->sendKeys({"C-z"});
    } else {
        ASSERT_EQ(kill(game, stop == Stop::Sigtstp ? SIGTSTP : SIGSTOP), 0);
    }
    ASSERT_NO_FATAL_FAILURE(expectText(GetParam().stoppedLine));
    EXPECT_EQ(processState(game), 'T');
    if (stop != Stop::Sigstop) {
        // Handed back while stopped, as at the end; a SIGSTOP gives the
        // game no chance to.
        EXPECT_EQ(terminal->run({"display-message", "-p", "#{alternate_on} #{cursor_flag}"}).output, "0 1\n");
    }

    terminal->resize(100, 30);
    // The shell reads its line in the modes it finds: its own after a
    // suspension, the game's raw ones after a SIGSTOP.
    terminal->sendKeys({stop == Stop::Sigstop ? "C-j" : "Enter"});
    ASSERT_NO_FATAL_FAILURE(see(entry, "the entry after the stop, in 100 x 30"));
    terminal->type("h");
    putInitialsPrompt(entry, 5, 1, "joh");
    ASSERT_NO_FATAL_FAILURE(see(entry, "the entry going on"));

    ASSERT_EQ(kill(game, SIGTERM), 0);
    expectHandedBack(waitForShellReport(*terminal), 128 + SIGTERM, true);
}

// The BEL bytes among `bytes`, leaving out those that end an operating
// system command (ESC ] ... BEL).
int bellsIn(const std::string& bytes) {
    int bells = 0;
    bool command = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == ']') command = true;
        if (bytes[i] == '\a') bells += command ? 0 : 1;
        if (bytes[i] == '\a' || (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '\\')) command = false;
    }
    return bells;
}

// 300 characters pasted into the initials line: the 45 the line has no room
// for are refused, and ring no more than five bells; the first three letters
// are the initials.
TEST_F(TerminalKinds, APasteIntoTheInitialsRingsAtMostFiveBells) {
    terminal = std::make_unique<GameTerminal>(80, 25, directory.path(), CLOCK_SPEED);
    ASSERT_NO_FATAL_FAILURE(expectText(doubled("Zelmot")));
    terminal->type("a");
    ASSERT_NO_FATAL_FAILURE(expectText(doubled(" HOW MANY PEOPLE ARE PLAYING ")));
    terminal->type("1");
    ASSERT_NO_FATAL_FAILURE(expectText(doubled(" INITIALS OF PLAYER # 1 ? ")));
    const std::filesystem::path written = directory.path() / "written";
    terminal->recordOutput(written);
    std::string pasted;
    for (int i = 0; i < 300; ++i) pasted += static_cast<char>('x' + i % 3);
    terminal->paste(pasted);
    ASSERT_TRUE(waitUntil([&] { return terminal->capture().find("z x y z") != std::string::npos; }));
    terminal->sendKeys({"Enter"});
    ASSERT_NO_FATAL_FAILURE(expectText(doubled("XYZ = 0")));
    // Two stars: 12 s of the game's clock, the time 45 bells would take.
    ASSERT_TRUE(waitUntil([&] { return starsIn(terminal->screen()) >= 2; }, 30s));
    const int bells = bellsIn(fileBytes(written));
    EXPECT_GE(bells, 1);
    EXPECT_LE(bells, 5);
    ASSERT_EQ(kill(terminal->gameProcess(), SIGTERM), 0);
    expectHandedBack(waitForShellReport(*terminal), 128 + SIGTERM);
}

// The game never changes the terminal's palette, so it never resets it:
// continued after Ctrl-Z on a terminal that can (OSC 104), it leaves the
// palette the user's theme set.
TEST_F(TerminalKinds, ContinuedAfterCtrlZTheTerminalsPaletteIsLeftAlone) {
    terminal = std::make_unique<GameTerminal>(80, 25, directory.path(), CLOCK_SPEED,
                                              GameShell{{"TERM=xterm-256color"}, true});
    ASSERT_NO_FATAL_FAILURE(expectText(doubled("Zelmot")));
    const std::filesystem::path written = directory.path() / "written";
    terminal->recordOutput(written);
    terminal->sendKeys({"C-z"});
    ASSERT_NO_FATAL_FAILURE(expectText("STOPPED=148 TTY=same"));
    terminal->sendKeys({"Enter"});
    ASSERT_TRUE(waitUntil([&] { return terminal->capture().find("STOPPED") == std::string::npos; }));
    ASSERT_NO_FATAL_FAILURE(expectText(doubled("Zelmot")));
    terminal->type("a");
    ASSERT_NO_FATAL_FAILURE(expectText(doubled(" HOW MANY PEOPLE ARE PLAYING ")));
    const std::string bytes = fileBytes(written);
    EXPECT_NE(bytes.find("\x1b[?1049h"), std::string::npos) << "not continued on the alternate screen";
    EXPECT_EQ(bytes.find("\x1b]104"), std::string::npos);
    ASSERT_EQ(kill(terminal->gameProcess(), SIGTERM), 0);
    expectHandedBack(waitForShellReport(*terminal), 128 + SIGTERM, true);
}

// Seconds of the game's clock from `from` to `to` on the wall clock.
double gameSeconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count() * CLOCK_SPEED;
}

// Stopped with Ctrl-Z for a minute of the table's time in the middle of a
// round: once continued, the stars that fell due meanwhile are all there at
// once, and the round ends on time, 3270 system ticks (179.6 s) after it
// began, every one of its 29 stars drawn.
TEST_F(TerminalKinds, ARoundStoppedForAMinuteEndsOnTime) {
    using SteadyClock = std::chrono::steady_clock;
    terminal = std::make_unique<GameTerminal>(80, 25, directory.path(), CLOCK_SPEED,
                                              GameShell{{"TERM=tmux-256color"}, true});
    ASSERT_NO_FATAL_FAILURE(expectText(doubled("Zelmot")));
    terminal->type("a");
    ASSERT_NO_FATAL_FAILURE(expectText(doubled(" HOW MANY PEOPLE ARE PLAYING ")));
    terminal->type("1z");
    terminal->sendKeys({"Enter"});
    int stars = 0;
    const auto starsReach = [&](int wanted) {
        return waitUntil([&] { return (stars = starsIn(terminal->screen())) >= wanted; }, 30s, 5ms);
    };
    ASSERT_TRUE(starsReach(1)) << terminal->capture();
    // The first star comes 109 system ticks after the round began.
    const SteadyClock::time_point began = SteadyClock::now() - std::chrono::microseconds(5'987'000 / CLOCK_SPEED);
    ASSERT_TRUE(starsReach(5)) << terminal->capture();
    terminal->sendKeys({"C-z"});
    ASSERT_NO_FATAL_FAILURE(expectText("STOPPED=148 TTY=same"));
    const SteadyClock::time_point stopped = SteadyClock::now();
    // The faked clock runs on while the game is stopped: a minute of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(60'000 / CLOCK_SPEED));
    terminal->sendKeys({"Enter"});
    const int due = static_cast<int>(gameSeconds(began, SteadyClock::now()) / 5.987);
    ASSERT_TRUE(starsReach(std::min(due, 29))) << gameSeconds(began, stopped) << " s, " << stars << " stars";
    // Seen through tmux on a busy machine, a moment may be seen a few tenths
    // of a second late: several seconds of the game's clock. A round that
    // ran long by the stop would be a minute late.
    EXPECT_LT(gameSeconds(stopped, SteadyClock::now()), 60 + 15.0) << "the stars due came late";
    ASSERT_TRUE(starsReach(29)) << stars << " stars";
    ASSERT_NO_FATAL_FAILURE(expectText(doubled("TIME'S UP")));
    const double length = gameSeconds(began, SteadyClock::now());
    EXPECT_GT(length, 179.6 - 6);
    EXPECT_LT(length, 179.6 + 20);
    ASSERT_EQ(kill(terminal->gameProcess(), SIGTERM), 0);
    expectHandedBack(waitForShellReport(*terminal), 128 + SIGTERM, true);
}

INSTANTIATE_TEST_SUITE_P(
    ByKeyOrSignal, Suspended,
    ::testing::Values(Suspension{"CtrlZ", Stop::CtrlZ, "STOPPED=148 TTY=same"},
                      Suspension{"Sigtstp", Stop::Sigtstp, "STOPPED=148 TTY=same"},
                      Suspension{"SigstopAndSigcont", Stop::Sigstop, "STOPPED=147"}),
    [](const ::testing::TestParamInfo<Suspension>& param) { return param.param.name; });

}  // namespace
}  // namespace lexumo::acceptance
