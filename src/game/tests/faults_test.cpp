// The built game in tmux under faults: ended by SIGTERM or SIGHUP at every
// screen, its terminal closed under it, its window resized again and again
// during a round, the disk filled or the score file taken away between two
// rounds. Each time the terminal comes back as it was, the score file holds
// whole standings and the exit status says what happened.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "game_screens.h"
#include "game_terminal.h"

namespace lexumo::acceptance {
namespace {

// What an earlier game left in the directory, and what one player "z"
// scoring 5 leaves after the first round.
const std::string EARLIER_STANDINGS = "\"OLD\",42\r\n";
const std::string ROUND_ONE_STANDINGS = "\"Z  \",5\r\n";

enum class Stop { Title, Registration, GetReady, Play, TimeUp, LastBoard, ScoreEntry, Totals };

// Where nothing has to be caught in passing, the clock runs faster still: a
// round takes under four seconds.
constexpr int FAST_CLOCK_SPEED = 50;

const char* stopName(Stop stop) {
    switch (stop) {
    case Stop::Title: return "Title";
    case Stop::Registration: return "Registration";
    case Stop::GetReady: return "GetReady";
    case Stop::Play: return "Play";
    case Stop::TimeUp: return "TimeUp";
    case Stop::LastBoard: return "LastBoard";
    case Stop::ScoreEntry: return "ScoreEntry";
    case Stop::Totals: return "Totals";
    }
    return "";
}

// Seconds of processor time a process has used, from /proc.
double processorSeconds(pid_t process) {
    std::ifstream in("/proc/" + std::to_string(process) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) ticks += std::atol(field.c_str());
    }
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class Faults : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = missingTools(); !missing.empty()) GTEST_FAIL() << missing;
    }

    void start(const std::filesystem::path& directory, int clockSpeed = FAST_CLOCK_SPEED) {
        writeBytes(directory / "LEXUMO91.DAT", EARLIER_STANDINGS);
        terminal = std::make_unique<GameTerminal>(80, 25, directory, clockSpeed);
        ASSERT_TRUE(terminal->waitForText(doubled("Zelmot"))) << terminal->capture();
        game = terminal->gameProcess();
        ASSERT_GT(game, 0);
    }

    void expectText(const std::string& text, Milliseconds interval = 10ms) {
        ASSERT_TRUE(terminal->waitForText(text, 30s, interval)) << "waiting for \"" << text << "\":\n"
                                                                 << terminal->capture();
    }

    // Plays one player "z" from the title on until `stop` is on the screen.
    void playUntil(Stop stop) {
        if (stop == Stop::Title) return;
        terminal->type("a");
        ASSERT_NO_FATAL_FAILURE(expectText(doubled(" HOW MANY PEOPLE ARE PLAYING ")));
        terminal->type("1");
        ASSERT_NO_FATAL_FAILURE(expectText(doubled(" INITIALS OF PLAYER # 1 ? ")));
        terminal->type("z");
        ASSERT_NO_FATAL_FAILURE(expectText(doubled(" INITIALS OF PLAYER # 1 ? z")));
        if (stop == Stop::Registration) return;
        terminal->sendKeys({"Enter"});
        if (stop == Stop::GetReady) {
            // It stays up for a moment only.
            ASSERT_NO_FATAL_FAILURE(expectText(doubled("APPRECIATED"), 1ms));
            return;
        }
        ASSERT_NO_FATAL_FAILURE(playRoundUntil(stop));
    }

    // From the get-ready screen on to `stop`, scoring 5.
    void playRoundUntil(Stop stop) {
        ASSERT_NO_FATAL_FAILURE(expectText(doubled("SCOREBOARD")));
        if (stop == Stop::Play) return;
        ASSERT_NO_FATAL_FAILURE(expectText(doubled("PRESS ANY KEY TO SEE LAST BOARD")));
        if (stop == Stop::TimeUp) return;
        terminal->sendKeys({"Space"});
        ASSERT_NO_FATAL_FAILURE(expectText(doubled("PRESS ANY KEY TO ENTER SCORES")));
        if (stop == Stop::LastBoard) return;
        terminal->sendKeys({"Space"});
        ASSERT_NO_FATAL_FAILURE(expectText("WHAT IS Z  's SCORE THIS ROUND ? "));
        terminal->type("5");
        ASSERT_NO_FATAL_FAILURE(expectText("WHAT IS Z  's SCORE THIS ROUND ? 5"));
        if (stop == Stop::ScoreEntry) return;
        terminal->sendKeys({"Enter"});
        ASSERT_NO_FATAL_FAILURE(expectText(doubled("*  TOTAL SCORES  *")));
    }

    void expectOnlyScoreFile(const std::filesystem::path& directory, const std::string& standings) {
        EXPECT_EQ(fileBytes(directory / "LEXUMO91.DAT"), standings);
        EXPECT_EQ(namesIn(directory), std::vector<std::string>{"LEXUMO91.DAT"});
    }

    std::unique_ptr<GameTerminal> terminal;
    pid_t game = 0;
};

// ---------------------------------------------------------------------------
// SIGTERM and SIGHUP at every screen.

struct Ending {
    Stop stop;
    int signal;
};

void PrintTo(const Ending& ending, std::ostream* out) {
    *out << stopName(ending.stop) << " " << strsignal(ending.signal);
}

class EndedBySignal : public Faults, public ::testing::WithParamInterface<Ending> {};

TEST_P(EndedBySignal, HandsTheTerminalBackWithWholeStandings) {
    ScratchDirectory directory;
    ASSERT_NO_FATAL_FAILURE(
        start(directory.path(), GetParam().stop == Stop::GetReady ? CLOCK_SPEED : FAST_CLOCK_SPEED));
    ASSERT_NO_FATAL_FAILURE(playUntil(GetParam().stop));
    ASSERT_EQ(kill(game, GetParam().signal), 0);
    expectHandedBack(waitForShellReport(*terminal), 128 + GetParam().signal);
    // The standings are written before the totals screen is drawn.
    expectOnlyScoreFile(directory.path(),
                        GetParam().stop == Stop::Totals ? ROUND_ONE_STANDINGS : EARLIER_STANDINGS);
}

std::vector<Ending> everyScreenAndSignal() {
    std::vector<Ending> endings;
    for (Stop stop : {Stop::Title, Stop::Registration, Stop::GetReady, Stop::Play, Stop::TimeUp, Stop::LastBoard,
                      Stop::ScoreEntry, Stop::Totals}) {
        for (int signal : {SIGTERM, SIGHUP}) endings.push_back({stop, signal});
    }
    return endings;
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, EndedBySignal, ::testing::ValuesIn(everyScreenAndSignal()),
                         [](const ::testing::TestParamInfo<Ending>& param) {
                             return std::string(stopName(param.param.stop)) +
                                    (param.param.signal == SIGTERM ? "Sigterm" : "Sighup");
                         });

// ---------------------------------------------------------------------------
// The terminal closed under the game.

struct Closing {
    const char* name;
    Stop stop;
    const char* command;  // kill-pane or kill-server
};

void PrintTo(const Closing& closing, std::ostream* out) { *out << closing.name; }

class TerminalClosed : public Faults, public ::testing::WithParamInterface<Closing> {};

// The game's parent shell goes with the terminal, and the game passes to
// this test, the subreaper of its descendants, which reads how it ended;
// should the shell have reaped it first, it is enough that it is gone.
// A hang-up ends the game with status 129, or, when the shell's own end
// sends a second hang-up after the game has put back the default handlers
// on its way out, by the signal itself: a shell reads both as 129.
TEST_P(TerminalClosed, EndsTheGameWithoutSpinning) {
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    ScratchDirectory directory;
    ASSERT_NO_FATAL_FAILURE(start(directory.path()));
    ASSERT_NO_FATAL_FAILURE(playUntil(GetParam().stop));
    const double before = processorSeconds(game);
    double used = before;
    terminal->run({GetParam().command});

    std::optional<int> status;
    const bool ended = waitUntil(
        [&] {
            int waited = 0;
            rusage usage{};
            if (wait4(game, &waited, WNOHANG, &usage) == game) {
                status = waited;
                used = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
                return true;
            }
            if (!std::filesystem::exists("/proc/" + std::to_string(game) + "/stat")) return true;
            used = processorSeconds(game);
            return false;
        },
        10s, 10ms);
    ASSERT_TRUE(ended) << "the game is still running";
    EXPECT_LT(used - before, 0.5) << "processor seconds after the terminal closed";
    if (status) {
        EXPECT_TRUE((WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGHUP) ||
                    (WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP))
            << "status " << *status;
    }
    expectOnlyScoreFile(directory.path(), EARLIER_STANDINGS);
}

INSTANTIATE_TEST_SUITE_P(ClosedUnderTheGame, TerminalClosed,
                         ::testing::Values(Closing{"PaneKilledDuringLineEntry", Stop::Registration, "kill-pane"},
                                           Closing{"ServerKilledDuringTheRound", Stop::Play, "kill-server"}),
                         [](const ::testing::TestParamInfo<Closing>& param) { return param.param.name; });

// ---------------------------------------------------------------------------
// A storm of resizes during a round.

TEST_F(Faults, RoundGoesOnThroughAStormOfResizes) {
    ScratchDirectory directory;
    ASSERT_NO_FATAL_FAILURE(start(directory.path(), CLOCK_SPEED));
    ASSERT_NO_FATAL_FAILURE(playUntil(Stop::Play));
    const std::vector<Standing> standings{{"Z  ", " 0"}};
    BoardLetters letters;
    ASSERT_TRUE(waitUntil(
        [&] {
            const SeenScreen frame = terminal->screen();
            letters = readBoard(frame, 2);
            return fromDistinctDice(letters) && starsIn(frame) >= 1;
        },
        30s, 10ms))
        << terminal->capture();

    const std::pair<int, int> sizes[] = {{100, 30}, {60, 20}, {120, 40}, {81, 26}, {40, 12},
                                         {200, 60}, {79, 25}, {80, 24}, {90, 25}};
    for (int i = 0; i < 90; ++i) {
        const auto [columns, rows] = sizes[i % std::size(sizes)];
        terminal->resize(columns, rows);
    }
    terminal->resize(80, 25);

    // The same round, the same board, its stars where they belong and more
    // of them coming.
    int stars = 0;
    std::string problem = testing::waitForPicture(
        *terminal, [&](const SeenScreen& frame) {
            stars = starsIn(frame);
            return std::optional<Picture>(playScreen(letters, standings, stars));
        },
        30s, false);
    ASSERT_TRUE(problem.empty()) << "play screen after the storm:\n" << problem;
    problem = testing::waitForPicture(
        *terminal, [&](const SeenScreen& frame) -> std::optional<Picture> {
            if (starsIn(frame) <= stars) return std::nullopt;
            return playScreen(letters, standings, starsIn(frame));
        },
        30s, false);
    ASSERT_TRUE(problem.empty()) << "the next star after the storm:\n" << problem;
    problem = terminal->waitForPicture(timeUpScreen(), 60s);
    ASSERT_TRUE(problem.empty()) << "time's up:\n" << problem;
    terminal->sendKeys({"Space"});
    problem = terminal->waitForPicture(lastBoardScreen(letters), 30s);
    ASSERT_TRUE(problem.empty()) << "last board:\n" << problem;

    ASSERT_EQ(kill(game, SIGTERM), 0);
    expectHandedBack(waitForShellReport(*terminal), 128 + SIGTERM, true);
    expectOnlyScoreFile(directory.path(), EARLIER_STANDINGS);
}

// ---------------------------------------------------------------------------
// The score file's disk or name failing between two rounds.

// A tiny file system of its own, where root may mount one.
class SmallDisk {
public:
    SmallDisk() {
        if (::mount("tmpfs", directory_.path().c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
            refusal_ = std::string("cannot mount a small tmpfs here (") + std::strerror(errno) +
                       "): the disk-full case needs root";
        }
    }
    ~SmallDisk() {
        if (refusal_.empty()) ::umount2(directory_.path().c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const std::string& refusal() const { return refusal_; }
    const std::filesystem::path& path() const { return directory_.path(); }

    // Writes a file until the disk has no room left.
    void fill() const {
        const int fd = ::open((path() / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        const std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        const int error = errno;
        ::close(fd);
        ASSERT_EQ(error, ENOSPC) << std::strerror(error);
    }

private:
    ScratchDirectory directory_;
    std::string refusal_;
};

// The old file's own room takes round two's standings.
TEST_F(Faults, DiskFillingBetweenRoundsStillTakesTheStandings) {
    SmallDisk disk;
    if (!disk.refusal().empty()) GTEST_SKIP() << disk.refusal();
    ASSERT_NO_FATAL_FAILURE(start(disk.path()));
    ASSERT_NO_FATAL_FAILURE(playUntil(Stop::Totals));
    EXPECT_EQ(fileBytes(disk.path() / "LEXUMO91.DAT"), ROUND_ONE_STANDINGS);

    ASSERT_NO_FATAL_FAILURE(disk.fill());
    terminal->sendKeys({"Space"});
    ASSERT_NO_FATAL_FAILURE(playRoundUntil(Stop::Totals));
    EXPECT_EQ(fileBytes(disk.path() / "LEXUMO91.DAT"), "\"Z  \",10\r\n");
    EXPECT_EQ(namesIn(disk.path()), (std::vector<std::string>{"LEXUMO91.DAT", "filler"}));
    terminal->type("q");
    expectHandedBack(waitForShellReport(*terminal), 0);
}

// A folder of that name appears between two rounds: the report, then once
// the terminal is back, its reason on the shell's screen.
TEST_F(Faults, AFailedWriteLeavesItsReasonOnTheShell) {
    ScratchDirectory directory;
    ASSERT_NO_FATAL_FAILURE(start(directory.path()));
    ASSERT_NO_FATAL_FAILURE(playUntil(Stop::Totals));
    std::filesystem::remove(directory.path() / "LEXUMO91.DAT");
    std::filesystem::create_directory(directory.path() / "LEXUMO91.DAT");
    terminal->sendKeys({"Space"});
    ASSERT_NO_FATAL_FAILURE(playRoundUntil(Stop::ScoreEntry));
    terminal->sendKeys({"Enter"});

    // Keys during the report's short pause are discarded, so the key is
    // pressed until the game has ended.
    ASSERT_NO_FATAL_FAILURE(expectText("Hit any key to return to system"));
    const std::string report = terminal->capture();
    const std::string message = "Path/File access error in module LEXUMO91 at address ";
    const std::size_t at = report.find(message);
    ASSERT_NE(at, std::string::npos) << report;
    const std::string address = report.substr(at + message.size(), 9);
    EXPECT_EQ(address.find_first_not_of("0123456789ABCDEF:"), std::string::npos) << address;
    EXPECT_EQ(address.find(':'), 4u) << address;
    waitUntil(
        [&] {
            terminal->sendKeys({"Space"});
            return terminal->waitForText("EXIT=", 300ms, 20ms);
        },
        20s);
    expectHandedBack(waitForShellReport(*terminal), 1);
    const std::string shell = terminal->capture();
    const std::size_t reason = shell.find("lexumo91: Path/File access error: LEXUMO91.DAT: Is a directory\n");
    EXPECT_NE(reason, std::string::npos) << shell;
    EXPECT_LT(reason, shell.find("EXIT=1")) << shell;
    EXPECT_TRUE(std::filesystem::is_directory(directory.path() / "LEXUMO91.DAT"));
}

}  // namespace
}  // namespace lexumo::acceptance
