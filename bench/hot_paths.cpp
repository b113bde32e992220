// The hot paths of the console under Google Benchmark, each beside the naive
// form it replaces. The terminal benchmarks need standard input and output
// on a terminal (run under "pty_bench run"); without one they are left out.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <iomanip>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board/dice.h"
#include "board/play_screen.h"
#include "board/shuffle.h"
#include "console/console.h"
#include "console/headless.h"
#include "console/key_decoder.h"
#include "console/number_text.h"
#include "console/terminal/terminal.h"
#include "console/terminal_picture.h"
#include "game/game_flow.h"
#include "naive_platform.h"

namespace lexumo::bench {
namespace {

constexpr int STAR_ROW = 21;
constexpr int STAR_COLUMN = 35;

// A console with the play screen of one round drawn on it.
struct PlayScreen {
    explicit PlayScreen(Platform& platform) : console(platform) {
        startUp(console, game);
        game.roster.count = 7;
        shuffleBoard(console, game.dice, game.board);
        drawPlayScreen(console, game.board, game.roster, game.art);
    }
    View view() const { return View{console.screen(), console.cursorRow(), console.cursorColumn(), false}; }
    // One star tick's drawing: the star is written and taken back in turn,
    // so that every call changes the screen.
    void toggleStar() {
        console.moveCursor(STAR_ROW, STAR_COLUMN);
        console.setColors(14, star ? 13 : 0);
        console.putLine(star ? " " : "*");
        star = !star;
    }

    Console console;
    GameRecords game;
    bool star = false;
};

PlayScreen& headlessPlayScreen() {
    static HeadlessPlatform platform;
    static PlayScreen screen(platform);
    return screen;
}

// --- Console writes ------------------------------------------------------

void BM_StarTick_Console(benchmark::State& state) {
    PlayScreen& screen = headlessPlayScreen();
    for (auto _ : state) {
        screen.toggleStar();
        benchmark::DoNotOptimize(screen.console.screen());
    }
}
BENCHMARK(BM_StarTick_Console);

const std::string ROW_TEXT = ".........1.........2.........3";

void BM_PutText_Row(benchmark::State& state) {
    PlayScreen& screen = headlessPlayScreen();
    for (auto _ : state) {
        screen.console.moveCursor(20, 6);
        screen.console.putText(ROW_TEXT);
        benchmark::DoNotOptimize(screen.console.screen());
    }
}
BENCHMARK(BM_PutText_Row);

// Naive: the same row written one character at a time.
void BM_PutText_Row_CharByChar_Naive(benchmark::State& state) {
    PlayScreen& screen = headlessPlayScreen();
    for (auto _ : state) {
        screen.console.moveCursor(20, 6);
        for (char c : ROW_TEXT) screen.console.putText(std::string(1, c));
        benchmark::DoNotOptimize(screen.console.screen());
    }
}
BENCHMARK(BM_PutText_Row_CharByChar_Naive);

void BM_DrawPlayScreen(benchmark::State& state) {
    PlayScreen& screen = headlessPlayScreen();
    for (auto _ : state) {
        drawPlayScreen(screen.console, screen.game.board, screen.game.roster, screen.game.art);
        benchmark::DoNotOptimize(screen.console.screen());
    }
}
BENCHMARK(BM_DrawPlayScreen);

// --- The terminal's picture ----------------------------------------------

void BM_ComposePicture(benchmark::State& state) {
    PlayScreen& screen = headlessPlayScreen();
    const int rows = static_cast<int>(state.range(0));
    const int columns = static_cast<int>(state.range(1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(composePicture(screen.view(), rows, columns, true));
    }
    state.SetLabel(std::to_string(columns) + "x" + std::to_string(rows));
}
BENCHMARK(BM_ComposePicture)->Args({25, 40})->Args({25, 80})->Args({60, 200});

// Naive: the whole terminal as escape sequences, built for every change.
void BM_Repaint_Naive(benchmark::State& state) {
    PlayScreen& screen = headlessPlayScreen();
    const int rows = static_cast<int>(state.range(0));
    const int columns = static_cast<int>(state.range(1));
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    NaivePlatform naive(NaiveWait::Spin, devNull);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string painted = naive.repaint(composePicture(screen.view(), rows, columns, true));
        bytes = painted.size();
        benchmark::DoNotOptimize(painted);
    }
    close(devNull);
    state.SetLabel(std::to_string(columns) + "x" + std::to_string(rows) + ", " + std::to_string(bytes) +
                   " bytes");
}
BENCHMARK(BM_Repaint_Naive)->Args({25, 40})->Args({25, 80})->Args({60, 200});

// --- The show path on the real terminal ------------------------------------

// One star change brought to the terminal: compose, compare with what it
// shows, send the difference to the terminal.
void BM_TerminalShow_Star(benchmark::State& state, PlayScreen* screen) {
    for (auto _ : state) {
        screen->toggleStar();
        screen->console.platform().show(screen->view());
    }
}

// Naive: the same change with the whole terminal repainted, as after a
// resize (the platform forgets what the terminal shows).
void BM_TerminalShow_Star_FullRepaint_Naive(benchmark::State& state, PlayScreen* screen) {
    for (auto _ : state) {
        screen->toggleStar();
        std::raise(SIGWINCH);
        screen->console.platform().show(screen->view());
    }
}

// A blink phase's worth of change: 21 rows of 28 shade glyphs (the size of
// the title screen's frame, which blinks) written and taken back in turn.
void BM_TerminalShow_BlinkPhase(benchmark::State& state, PlayScreen* screen) {
    const std::string shades(28, static_cast<char>(177));
    const std::string blanks(28, ' ');
    bool shown = false;
    for (auto _ : state) {
        screen->console.setColors(1, 0);
        for (int row = 2; row <= 22; ++row) {
            screen->console.moveCursor(row, 7);
            screen->console.putText(shown ? blanks : shades);
        }
        shown = !shown;
        screen->console.platform().show(screen->view());
    }
}

// Naive: the naive platform's show, to the same terminal.
void BM_NaiveShow_Star(benchmark::State& state, PlayScreen* screen) {
    NaivePlatform naive(NaiveWait::Spin, STDOUT_FILENO);
    for (auto _ : state) {
        screen->toggleStar();
        naive.show(screen->view());
    }
}

// --- Number format ---------------------------------------------------------

const std::vector<float> NUMBERS = {0.0f, 7.0f, -12.0f, 99999.0f, 0.5f, 1234567.0f, 1.0e7f,
                                    3.14159265f, -0.001f, 1.5e-12f, 3.4e38f, 250.0f};

void BM_NumberText(benchmark::State& state) {
    for (auto _ : state) {
        for (float value : NUMBERS) benchmark::DoNotOptimize(numberText(value));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(NUMBERS.size()));
}
BENCHMARK(BM_NumberText);

// Naive: the usual formatting route, a string stream with seven digits (not
// the console's format; the cost of going that way).
void BM_NumberText_Iostream_Naive(benchmark::State& state) {
    for (auto _ : state) {
        for (float value : NUMBERS) {
            std::ostringstream text;
            text << std::setprecision(7) << value;
            benchmark::DoNotOptimize(text.str());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(NUMBERS.size()));
}
BENCHMARK(BM_NumberText_Iostream_Naive);

// --- Key decoder -----------------------------------------------------------

// Typing with arrows, function keys, a UTF-8 letter and Backspace.
const std::string KEY_BYTES =
    "ABC\r12\x7f"
    "3\r\x1b[A\x1b[B\x1b[C\x1b[D\x1bOP\x1b[15~\x1b[1;5A\xc3\xa9q";

void BM_KeyDecoder(benchmark::State& state) {
    std::vector<std::string> keys;
    for (auto _ : state) {
        KeyDecoder decoder;
        keys.clear();
        decoder.feed(KEY_BYTES, keys);
        benchmark::DoNotOptimize(keys);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(KEY_BYTES.size()));
}
BENCHMARK(BM_KeyDecoder);

// Naive: each escape sequence matched with a regular expression of the
// control sequence grammar, the rest byte by byte.
void BM_KeyDecoder_Regex_Naive(benchmark::State& state) {
    const std::regex sequence("^\x1b(\\[|O)([0-9;]*)([A-Za-z~])");
    std::vector<std::string> keys;
    for (auto _ : state) {
        keys.clear();
        for (auto at = KEY_BYTES.cbegin(); at != KEY_BYTES.cend();) {
            std::smatch match;
            if (*at == '\x1b' && std::regex_search(at, KEY_BYTES.cend(), match, sequence)) {
                keys.push_back(match.str(0));
                at += match.length(0);
            } else {
                keys.emplace_back(1, *at++);
            }
        }
        benchmark::DoNotOptimize(keys);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(KEY_BYTES.size()));
}
BENCHMARK(BM_KeyDecoder_Regex_Naive);

}  // namespace
}  // namespace lexumo::bench

int main(int argc, char** argv) {
    using namespace lexumo::bench;
    benchmark::Initialize(&argc, argv);
    std::optional<lexumo::TerminalPlatform> terminal;
    std::optional<PlayScreen> screen;
    if (isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0) {
        terminal.emplace();
        screen.emplace(*terminal);
        benchmark::RegisterBenchmark("BM_TerminalShow_Star", BM_TerminalShow_Star, &*screen);
        benchmark::RegisterBenchmark("BM_TerminalShow_Star_FullRepaint_Naive",
                                     BM_TerminalShow_Star_FullRepaint_Naive, &*screen);
        benchmark::RegisterBenchmark("BM_NaiveShow_Star", BM_NaiveShow_Star, &*screen);
        benchmark::RegisterBenchmark("BM_TerminalShow_BlinkPhase", BM_TerminalShow_BlinkPhase, &*screen);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
