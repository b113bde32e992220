// The window when things go wrong: closed at every screen, destroyed by
// another program, its X server gone, resized in a storm, a font file cut
// short, no display, no sound device, the program stopped in a round; the
// bell as the sound device receives it, the border on every side, the
// cursor's own blink.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "console/testing/tone_analysis.h"
#include "game_screens.h"
#include "game_window.h"

namespace lexumo::acceptance {
namespace {

// Large enough that every image pixel has a window pixel of its own
// (1480 x 1110 of image inside its border).
constexpr std::pair<int, int> READABLE_SIZE{1600, 1200};

GameWindow::Setup readableWindow(std::vector<std::string> environment = {}, int clockSpeed = CLOCK_SPEED) {
    return {2048, 1536, READABLE_SIZE, {"--window"}, std::move(environment), clockSpeed};
}

// The real clock, for runs that end before any round: their leaks are
// checked under the sanitizers.
constexpr int REAL_CLOCK = 1;

const std::string ROUND_STANDINGS = "\"X  \",5\r\n";

// How far the game is driven before the window is closed.
enum class Stop { Title, Count, Initials, Play, TimeUp, LastBoard, Scores, Totals, NextRound };

struct Closing {
    const char* name;
    Stop stop;
};

void PrintTo(const Closing& closing, std::ostream* out) { *out << closing.name; }

class WindowFault : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = missingWindowTools(); !missing.empty()) GTEST_SKIP() << missing;
    }

    void start(GameWindow::Setup setup) {
        window = std::make_unique<GameWindow>(directory.path(), std::move(setup));
        ASSERT_TRUE(window->open()) << "no window opened: " << window->whyNoWindow();
    }

    void see(const Picture& picture, const char* what, bool blinkPhases = false) {
        const std::string problem = window->waitForPicture(picture, 30s, blinkPhases);
        ASSERT_TRUE(problem.empty()) << what << ":\n" << problem;
    }

    // Drives one player, X, through the game up to `stop`.
    void driveTo(Stop stop) {
        ASSERT_NO_FATAL_FAILURE(see(titleScreen(), "title"));
        if (stop == Stop::Title) return;
        window->type("a");
        ASSERT_NO_FATAL_FAILURE(see(countScreen(), "count screen"));
        if (stop == Stop::Count) return;
        window->type("1");
        Picture p = initialsScreen();
        putInitialsPrompt(p, 5, 1, "");
        ASSERT_NO_FATAL_FAILURE(see(p, "prompt"));
        if (stop == Stop::Initials) return;
        window->type("x");
        window->press("Return");
        ASSERT_NO_FATAL_FAILURE(seePlayScreen());
        if (stop == Stop::Play) return;
        ASSERT_NO_FATAL_FAILURE(see(timeUpScreen(), "time's up"));
        if (stop == Stop::TimeUp) return;
        window->press("space");
        const std::string problem = window->waitForPicture(
            [&](const SeenScreen& frame) { return std::optional<Picture>(lastBoardScreen(readBoard(frame, 1))); });
        ASSERT_TRUE(problem.empty()) << "last board:\n" << problem;
        if (stop == Stop::LastBoard) return;
        window->press("space");
        Picture scores = rulesScreen();
        putScoreLine(scores, 1, "X  ", "");
        ASSERT_NO_FATAL_FAILURE(see(scores, "score prompt"));
        if (stop == Stop::Scores) return;
        window->type("5");
        window->press("Return");
        ASSERT_NO_FATAL_FAILURE(see(totalsScreen({{"X  ", " 5"}}), "totals"));
        if (stop == Stop::Totals) return;
        window->press("space");
        ASSERT_NO_FATAL_FAILURE(seePlayScreen());
    }

    void seePlayScreen(std::optional<BoardLetters> known = std::nullopt) {
        const std::string problem = window->waitForPicture(
            [&](const SeenScreen& frame) -> std::optional<Picture> {
                const BoardLetters letters = known.value_or(readBoard(frame, 2));
                if (!fromDistinctDice(letters)) return std::nullopt;
                letters_ = letters;
                return playScreen(letters, {{"X  ", fileBytes(directory.path() / "LEXUMO91.DAT").empty() ? " 0" : " 5"}},
                                  starsIn(frame));
            },
            30s, false);
        ASSERT_TRUE(problem.empty()) << "play screen:\n" << problem;
    }

    std::vector<std::int16_t> samples(const std::filesystem::path& path) const {
        const std::string bytes = fileBytes(path);
        std::vector<std::int16_t> out(bytes.size() / 2);
        std::memcpy(out.data(), bytes.data(), out.size() * 2);
        return out;
    }

    ScratchDirectory directory;
    std::unique_ptr<GameWindow> window;
    BoardLetters letters_;
};

class WindowClosed : public WindowFault, public ::testing::WithParamInterface<Closing> {};

// Closing ends the game as a hang-up does; the standings written after a
// round stay whole, and none are written before.
TEST_P(WindowClosed, EndsTheGameWithTheStandingsWhole) {
    ASSERT_NO_FATAL_FAILURE(start(readableWindow({}, GetParam().stop < Stop::Play ? REAL_CLOCK : CLOCK_SPEED)));
    ASSERT_NO_FATAL_FAILURE(driveTo(GetParam().stop));
    window->close();
    EXPECT_EQ(window->status(), WINDOW_CLOSED_STATUS) << window->errors();
    const bool afterRound = GetParam().stop >= Stop::Totals;
    if (afterRound) {
        EXPECT_EQ(fileBytes(directory.path() / "LEXUMO91.DAT"), ROUND_STANDINGS);
    }
    EXPECT_EQ(namesIn(directory.path()), afterRound ? std::vector<std::string>{"LEXUMO91.DAT"} : std::vector<std::string>{});
    EXPECT_EQ(window->errors(), "");
}

INSTANTIATE_TEST_SUITE_P(
    AtEveryScreen, WindowClosed,
    ::testing::Values(Closing{"Title", Stop::Title}, Closing{"Count", Stop::Count},
                      Closing{"Initials", Stop::Initials}, Closing{"Play", Stop::Play},
                      Closing{"TimeUp", Stop::TimeUp}, Closing{"LastBoard", Stop::LastBoard},
                      Closing{"Scores", Stop::Scores}, Closing{"Totals", Stop::Totals},
                      Closing{"NextRound", Stop::NextRound}),
    [](const ::testing::TestParamInfo<Closing>& param) { return param.param.name; });

// The window destroyed by another program, or its X server gone: a
// hang-up, told in one line of the program's own, not Xlib's; the
// standings of the round stay whole.
struct Loss {
    const char* name;
    void (*end)(GameWindow&);
    const char* line;
};

void PrintTo(const Loss& loss, std::ostream* out) { *out << loss.name; }

class WindowLost : public WindowFault, public ::testing::WithParamInterface<Loss> {};

TEST_P(WindowLost, IsAHangUpWithTheStandingsWhole) {
    ASSERT_NO_FATAL_FAILURE(start(readableWindow()));
    ASSERT_NO_FATAL_FAILURE(driveTo(Stop::Totals));
    GetParam().end(*window);
    EXPECT_EQ(window->status(), WINDOW_CLOSED_STATUS);
    EXPECT_EQ(window->errors(), GetParam().line);
    EXPECT_EQ(fileBytes(directory.path() / "LEXUMO91.DAT"), ROUND_STANDINGS);
}

INSTANTIATE_TEST_SUITE_P(
    ByAnotherProgram, WindowLost,
    ::testing::Values(Loss{"WindowDestroyed",
                           [](GameWindow& w) { w.run({"xdotool", "windowclose", w.windowId()}); },
                           "lexumo91: the window was destroyed by another program\n"},
                      Loss{"ServerGone", [](GameWindow& w) { w.killServer(); },
                           "lexumo91: the connection to the display was lost\n"}),
    [](const ::testing::TestParamInfo<Loss>& param) { return param.param.name; });

// The border of time's up (light green) and of the last board (cyan)
// shows on all four sides of the picture, in the window as it opens and
// full screen on a wide screen.
struct Opening {
    const char* name;
    int screenWidth;
    int screenHeight;
    const char* option;
};

void PrintTo(const Opening& opening, std::ostream* out) { *out << opening.name; }

class WindowBorder : public WindowFault, public ::testing::WithParamInterface<Opening> {
protected:
    // The colour a little inside each side of the window, in the middle.
    std::vector<int> sides() const {
        const auto shot = window->pixels();
        if (!shot) return {};
        const int w = shot->width, h = shot->height;
        return {paletteColourOf(shot->at(w / 2, 2)), paletteColourOf(shot->at(w / 2, h - 3)),
                paletteColourOf(shot->at(2, h / 2)), paletteColourOf(shot->at(w - 3, h / 2))};
    }

    // The colour in the middle of the picture's top left cell, a blank.
    int cornerCell() const {
        const auto shot = window->pixels();
        if (!shot) return -1;
        const PixelRect cell = windowRect(scaleMap(shot->width, shot->height, false), cellRect(NARROW_COLUMNS, 1, 1));
        return paletteColourOf(shot->at(cell.x + cell.width / 2, cell.y + cell.height / 2));
    }

    ::testing::AssertionResult allSidesBecome(int colour) const {
        std::vector<int> seen;
        if (waitUntil([&] { return (seen = sides()) == std::vector<int>(4, colour); }, 30s, 20ms)) {
            return ::testing::AssertionSuccess();
        }
        std::string text;
        for (int c : seen) text += " " + testing::colourName(c);
        return ::testing::AssertionFailure() << "top, bottom, left, right show" << text;
    }
};

TEST_P(WindowBorder, ShowsOnEverySide) {
    const Opening& opening = GetParam();
    ASSERT_NO_FATAL_FAILURE(start({opening.screenWidth, opening.screenHeight, std::nullopt, {opening.option}, {}, CLOCK_SPEED}));
    EXPECT_TRUE(allSidesBecome(0)) << "the title's border";
    window->type("a");
    EXPECT_TRUE(waitUntil([&] { return cornerCell() == 2; }, 30s, 20ms)) << "the count screen's green";
    window->type("1x");
    window->press("Return");
    EXPECT_TRUE(allSidesBecome(10)) << "time's up";
    window->press("space");
    EXPECT_TRUE(allSidesBecome(3)) << "the last board";
    window->close();
    EXPECT_EQ(window->status(), WINDOW_CLOSED_STATUS);
}

INSTANTIATE_TEST_SUITE_P(
    AsItOpens, WindowBorder,
    ::testing::Values(Opening{"Window1280x800", 1280, 800, "--window"},
                      Opening{"FullScreen1920x1080", 1920, 1080, "--fullscreen"}),
    [](const ::testing::TestParamInfo<Opening>& param) { return param.param.name; });

// Forty sizes in a row without waiting for any: the picture afterwards is
// the play screen, whole, and the round goes on to its end.
TEST_F(WindowFault, ResizeStormLeavesTheRoundGoing) {
    ASSERT_NO_FATAL_FAILURE(start(readableWindow()));
    ASSERT_NO_FATAL_FAILURE(driveTo(Stop::Play));
    const BoardLetters letters = letters_;
    std::vector<std::string> storm{"xdotool"};
    for (int i = 0; i < 40; ++i) {
        const std::string command[] = {"windowsize", window->windowId(), std::to_string(300 + (i * 137) % 1500),
                                       std::to_string(200 + (i * 251) % 1200)};
        storm.insert(storm.end(), std::begin(command), std::end(command));
        if (i + 1 < 40) storm.push_back("sleep");
        if (i + 1 < 40) storm.push_back("0.005");
    }
    window->run(storm);
    window->resize(READABLE_SIZE.first, READABLE_SIZE.second);
    ASSERT_NO_FATAL_FAILURE(seePlayScreen(letters));
    ASSERT_NO_FATAL_FAILURE(see(timeUpScreen(), "time's up after the storm"));
    window->close();
    EXPECT_EQ(window->status(), WINDOW_CLOSED_STATUS);
}

// Seconds of the game's clock from `from` to `to` on the wall clock.
double gameSeconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count() * CLOCK_SPEED;
}

// Stopped for a minute of the table's time in the middle of a round, as a
// desktop's job control or a debugger stops it: once continued, the stars
// that fell due meanwhile are all drawn at once, and the round ends on
// time, 3270 system ticks (179.6 s) after it began, with its 29 stars.
TEST_F(WindowFault, ARoundStoppedForAMinuteEndsOnTime) {
    using SteadyClock = std::chrono::steady_clock;
    ASSERT_NO_FATAL_FAILURE(start(readableWindow()));
    ASSERT_NO_FATAL_FAILURE(driveTo(Stop::Play));
    int stars = 0;
    SteadyClock::time_point seen;
    const auto starsReach = [&](int wanted) {
        return waitUntil(
            [&] {
                stars = starsIn(window->screen());
                seen = SteadyClock::now();
                return stars >= wanted;
            },
            30s, 5ms);
    };
    ASSERT_TRUE(starsReach(1));
    // Star n comes n times 109 system ticks (5.987 s) after the round began.
    constexpr double STAR_SECONDS = 5.987;
    const SteadyClock::time_point began =
        seen - std::chrono::microseconds(static_cast<long>(stars * STAR_SECONDS * 1e6 / CLOCK_SPEED));
    ASSERT_TRUE(starsReach(5));
    const pid_t game = window->gameProcess();
    ASSERT_EQ(kill(game, SIGSTOP), 0);
    ASSERT_TRUE(waitUntil([&] { return processState(game) == 'T'; }, 5s, 1ms));
    // The faked clock runs on while the game stands still: a minute of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(60'000 / CLOCK_SPEED));
    ASSERT_EQ(kill(game, SIGCONT), 0);
    const SteadyClock::time_point continued = SteadyClock::now();
    const int due = static_cast<int>(gameSeconds(began, continued) / STAR_SECONDS);
    ASSERT_TRUE(starsReach(std::min(due, 29))) << due << " due, " << stars << " seen";
    // A look at the window takes a tenth of a second or two on a busy
    // machine, a few seconds of the game's clock; stars at their usual pace
    // would take a minute.
    EXPECT_LT(gameSeconds(continued, seen), 15.0) << "the stars due came late";
    ASSERT_TRUE(starsReach(29)) << stars << " stars";
    ASSERT_NO_FATAL_FAILURE(see(timeUpScreen(), "time's up"));
    const double length = gameSeconds(began, SteadyClock::now());
    EXPECT_GT(length, 179.6 - 6);
    EXPECT_LT(length, 179.6 + 20);
    window->close();
    EXPECT_EQ(window->status(), WINDOW_CLOSED_STATUS);
}

// With the sound going to a file, the five bells of time's up are five
// tones of the PC speaker's pitch, one after the other.
TEST_F(WindowFault, TimeUpRingsFiveBellsOnTheSoundDevice) {
    const std::filesystem::path sound = directory.path() / "bell.raw";
    ASSERT_NO_FATAL_FAILURE(start(readableWindow({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound.string()})));
    ASSERT_NO_FATAL_FAILURE(driveTo(Stop::TimeUp));
    // The fifth tone is whole once a tenth of a second of silence follows it.
    std::vector<testing::Tone> tones;
    waitUntil(
        [&] {
            const std::vector<std::int16_t> written = samples(sound);
            tones = testing::findTones(written, 48000);
            return tones.size() >= 5 && written.size() > static_cast<std::size_t>(tones.back().end) + 4800;
        },
        20s, 50ms);
    ASSERT_EQ(tones.size(), 5u);
    for (const testing::Tone& tone : tones) {
        const double seconds = (tone.end - tone.start) / 48000.0;
        EXPECT_GT(seconds, 0.33);
        EXPECT_LT(seconds, 0.5);
        EXPECT_NEAR(tone.hz, 896, 15);
    }
    window->close();
    EXPECT_EQ(window->status(), WINDOW_CLOSED_STATUS);
}

// F11 and Alt+Enter are the window's own: each switches between the window
// and full screen, and the title, which any key would leave, stays.
TEST_F(WindowFault, F11AndAltEnterSwitchFullScreenWithoutReachingTheGame) {
    ASSERT_NO_FATAL_FAILURE(start(readableWindow({}, REAL_CLOCK)));
    ASSERT_NO_FATAL_FAILURE(see(titleScreen(), "title"));
    auto sizeBecomes = [&](std::pair<int, int> size) {
        return waitUntil(
            [&] {
                const auto shot = window->pixels();
                return shot && std::pair{shot->width, shot->height} == size;
            },
            10s, 20ms);
    };
    window->press("F11");
    EXPECT_TRUE(sizeBecomes({2048, 1536})) << "not full screen after F11";
    ASSERT_NO_FATAL_FAILURE(see(titleScreen(), "title, full screen"));
    window->press("alt+Return");
    EXPECT_TRUE(sizeBecomes(READABLE_SIZE)) << "not back in the window after Alt+Enter";
    ASSERT_NO_FATAL_FAILURE(see(titleScreen(), "title, in the window again"));
    window->close();
    EXPECT_EQ(window->status(), WINDOW_CLOSED_STATUS);
}

// Ctrl-C breaks off the game as in the terminal: "*Break*", the report's
// line, then a key ends it with the interrupt's status.
TEST_F(WindowFault, CtrlCBreaksOffTheGame) {
    ASSERT_NO_FATAL_FAILURE(start(readableWindow()));
    ASSERT_NO_FATAL_FAILURE(driveTo(Stop::Initials));
    window->type("jo");
    window->press("ctrl+c");
    auto shows = [&](const std::string& text) {
        return waitUntil(
            [&] {
                const SeenScreen seen = window->screen();
                for (int row = 0; row < seen.rows; ++row) {
                    if (seen.text(row).find(text) != std::string::npos) return true;
                }
                return false;
            },
            10s, 20ms);
    };
    EXPECT_TRUE(shows("*Break*"));
    EXPECT_TRUE(shows("Hit any key to return to system"));
    // A key during the report's pause is dropped: press until one ends it.
    std::optional<int> status;
    waitUntil([&] {
        window->press("space");
        return (status = window->status(100ms)).has_value();
    });
    EXPECT_EQ(status, 130) << window->errors();
}

// The signals that end the game in the terminal end it in the window, with
// the same statuses, on a screen where nothing else wakes the game.
TEST_F(WindowFault, EndingSignalsEndTheGameWithTheirStatus) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        ASSERT_NO_FATAL_FAILURE(start(readableWindow()));
        ASSERT_NO_FATAL_FAILURE(driveTo(Stop::Count));
        ASSERT_EQ(kill(window->gameProcess(), signal), 0);
        EXPECT_EQ(window->status(), 128 + signal) << window->errors();
        EXPECT_EQ(window->errors(), "");
    }
}

// No sound device: the bells are silent and the game goes on.
TEST_F(WindowFault, NoSoundDeviceLeavesTheBellSilent) {
    ASSERT_NO_FATAL_FAILURE(start(readableWindow({"SDL_AUDIODRIVER=none-such"})));
    ASSERT_NO_FATAL_FAILURE(driveTo(Stop::Scores));
    window->close();
    EXPECT_EQ(window->status(), WINDOW_CLOSED_STATUS);
    EXPECT_EQ(window->errors(), "");
}

// The cursor of line entry keeps its own rate, as the VGA's does: a change
// every 8 frames (114 ms), twice as often as blinking text. Watched in a
// small window, where a look at its pixels is quick.
TEST_F(WindowFault, TheCursorBlinksTwiceAsOftenAsText) {
    ASSERT_NO_FATAL_FAILURE(start(readableWindow({}, REAL_CLOCK)));
    ASSERT_NO_FATAL_FAILURE(driveTo(Stop::Initials));
    constexpr int WIDTH = 400, HEIGHT = 300;
    window->resize(WIDTH, HEIGHT);
    const PixelRect cell = cellRect(NARROW_COLUMNS, 5, 33);
    const PixelRect line = windowRect(scaleMap(WIDTH, HEIGHT, false), {cell.x, cell.y + 13, cell.width, 2});
    const int x = line.x + line.width / 2, y = line.y + line.height / 2;
    ASSERT_TRUE(waitUntil([&] {
        const auto shot = window->pixels();
        return shot && shot->width == WIDTH && shot->height == HEIGHT;
    }));
    std::vector<std::chrono::steady_clock::time_point> changes;
    std::optional<std::uint32_t> last;
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < end) {
        const auto shot = window->pixels();
        if (!shot || shot->width != WIDTH) continue;
        const std::uint32_t now = shot->at(x, y);
        if (last && now != *last) changes.push_back(std::chrono::steady_clock::now());
        last = now;
    }
    ASSERT_GE(changes.size(), 5u) << "the cursor does not blink";
    std::vector<double> gaps;
    for (std::size_t i = 1; i < changes.size(); ++i) {
        gaps.push_back(std::chrono::duration<double, std::milli>(changes[i] - changes[i - 1]).count());
    }
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    EXPECT_NEAR(gaps[gaps.size() / 2], 114.1, 25) << "the median time between the cursor's changes, in ms";
}

// A font that cannot be used is refused before any window opens.
TEST_F(WindowFault, FontCutShortIsRefusedWithoutAWindow) {
    const std::string font = fileBytes(std::string(DEFAULT_FONT_PATH));
    const std::filesystem::path cut = directory.path() / "cut.psf.gz";
    writeBytes(cut, std::string_view(font).substr(0, font.size() / 2));
    const std::filesystem::path missing = directory.path() / "missing.psf";
    for (const auto& [path, what] : {std::pair{cut, std::string("compressed data is damaged")},
                                     std::pair{missing, std::string("No such file or directory")}}) {
        SCOPED_TRACE(path.string());
        GameWindow::Setup setup = readableWindow({}, REAL_CLOCK);
        setup.options = {"--window", "--font", path.string()};
        GameWindow game(directory.path(), setup);
        EXPECT_EQ(game.status(), 1);
        const std::string errors = game.errors();
        EXPECT_EQ(errors.rfind("lexumo91: font " + path.string() + ": " + what, 0), 0u) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_FALSE(game.open(300ms)) << "a window opened";
    }
}

// No display, or one that cannot be reached: one line on standard error,
// status 1.
TEST_F(WindowFault, NoDisplayIsOneLineAndStatusOne) {
    for (const std::vector<std::string>& environment :
         {std::vector<std::string>{"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"},
          std::vector<std::string>{"DISPLAY=:1999", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}}) {
        SCOPED_TRACE(environment.front());
        GameWindow game(directory.path(), readableWindow(environment, REAL_CLOCK));
        EXPECT_EQ(game.status(), 1);
        const std::string errors = game.errors();
        EXPECT_EQ(errors.rfind("lexumo91: no display to open the window on: ", 0), 0u) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
}

}  // namespace
}  // namespace lexumo::acceptance
