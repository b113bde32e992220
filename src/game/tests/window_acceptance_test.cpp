// The whole game as players meet it in the window: the built program in a
// real X server on a clock twenty times faster, typed at with xdotool,
// every screen read back from the X server's pixels cell by cell through
// the font's glyphs and the palette, the border around the image, the
// blink, the score file byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "game_screens.h"
#include "game_window.h"

namespace lexumo::acceptance {
namespace {

const std::vector<std::string> INITIALS{"X  ", "AB "};

struct Size {
    const char* name;
    GameWindow::Setup setup;
};

void PrintTo(const Size& size, std::ostream* out) { *out << size.name; }

class WindowGame : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        if (const std::string missing = missingWindowTools(); !missing.empty()) GTEST_SKIP() << missing;
        window = std::make_unique<GameWindow>(directory.path(), GetParam().setup);
        ASSERT_TRUE(window->open()) << "no window opened: " << window->whyNoWindow();
    }

    void see(const Picture& picture, const char* what, bool blinkPhases = true) {
        const std::string problem = window->waitForPicture(picture, 30s, blinkPhases);
        ASSERT_TRUE(problem.empty()) << what << ":\n" << problem;
    }

    void registerPlayers() {
        ASSERT_NO_FATAL_FAILURE(see(titleScreen(), "title"));
        window->type("a");
        ASSERT_NO_FATAL_FAILURE(see(countScreen(), "count screen"));
        window->type("2");
        Picture p = initialsScreen();
        putInitialsPrompt(p, 5, 1, "");
        ASSERT_NO_FATAL_FAILURE(see(p, "first prompt"));
        window->type("x");
        putInitialsPrompt(p, 5, 1, "x");
        ASSERT_NO_FATAL_FAILURE(see(p, "one letter typed"));
        window->press("Return");
        putInitialsPrompt(p, 8, 2, "");
        ASSERT_NO_FATAL_FAILURE(see(p, "second prompt"));
        window->type("ab");
        window->press("BackSpace");
        window->type("b");
        putInitialsPrompt(p, 8, 2, "ab");
        ASSERT_NO_FATAL_FAILURE(see(p, "second entry, after a Backspace"));
        window->press("Return");
    }

    void playRound(const std::vector<Standing>& before) {
        BoardLetters letters;
        std::string problem = window->waitForPicture(
            [&](const SeenScreen& frame) -> std::optional<Picture> {
                if (letters[0].empty()) {
                    const BoardLetters read = readBoard(frame, 2);
                    if (!fromDistinctDice(read)) return std::nullopt;
                    letters = read;
                }
                return playScreen(letters, before, starsIn(frame));
            },
            30s, false);
        ASSERT_TRUE(problem.empty()) << "play screen:\n" << problem;
        ASSERT_NO_FATAL_FAILURE(checkScaling());
        problem = window->waitForPicture(
            [&](const SeenScreen& frame) -> std::optional<Picture> {
                const int stars = starsIn(frame);
                if (stars < 3) return std::nullopt;
                return playScreen(letters, before, stars);
            },
            60s, false);
        ASSERT_TRUE(problem.empty()) << "stars:\n" << problem;
        ASSERT_NO_FATAL_FAILURE(see(timeUpScreen(), "time's up: light green border, blinking TIME'S UP"));
        window->press("space");
        ASSERT_NO_FATAL_FAILURE(see(lastBoardScreen(letters), "last board, cyan border"));
        window->press("space");
    }

    // With whole lines every scan line is the same number of window rows;
    // elsewhere a pixel blended from two stands between pure runs, one
    // wide.
    void checkScaling() {
        const auto shot = window->pixels();
        ASSERT_TRUE(shot);
        const GameWindow::Setup& setup = GetParam().setup;
        const std::pair<int, int> size{shot->width, shot->height};
        EXPECT_EQ(size, setup.windowSize.value_or(std::pair{setup.screenWidth, setup.screenHeight}));
        const ScaleMap map = scaleMap(shot->width, shot->height, window->integerScale());
        const PixelRect a = map.area;
        if (window->integerScale()) {
            const int ky = a.height / IMAGE_HEIGHT;
            ASSERT_EQ(a.height, ky * IMAGE_HEIGHT);
            int wrong = 0;
            for (int y = 0; y < a.height; ++y)
                for (int x = 0; x < a.width; ++x) wrong += shot->at(a.x + x, a.y + y) != shot->at(a.x + x, a.y + y / ky * ky);
            EXPECT_EQ(wrong, 0) << "scan lines not " << ky << " rows each";
        }
        int widest = 0;
        for (int y = 0; y < a.height; ++y) {
            if (map.rows[static_cast<std::size_t>(y)].weight != 0) continue;
            int run = 0;
            for (int x = 0; x < a.width; ++x) {
                run = paletteColourOf(shot->at(a.x + x, a.y + y)) == testing::UNKNOWN_COLOUR ? run + 1 : 0;
                widest = std::max(widest, run);
            }
        }
        for (int x = 0; x < a.width; ++x) {
            if (map.columns[static_cast<std::size_t>(x)].weight != 0) continue;
            int run = 0;
            for (int y = 0; y < a.height; ++y) {
                run = paletteColourOf(shot->at(a.x + x, a.y + y)) == testing::UNKNOWN_COLOUR ? run + 1 : 0;
                widest = std::max(widest, run);
            }
        }
        EXPECT_LE(widest, 1) << "a blended band wider than one pixel";
    }

    void enterScore(Picture& p, int player, const std::string& entry) {
        putScoreLine(p, player, INITIALS[static_cast<std::size_t>(player - 1)], "");
        ASSERT_NO_FATAL_FAILURE(see(p, ("prompt of player " + std::to_string(player)).c_str()));
        window->type(entry);
        putScoreLine(p, player, INITIALS[static_cast<std::size_t>(player - 1)], entry);
        ASSERT_NO_FATAL_FAILURE(see(p, ("entry of player " + std::to_string(player)).c_str()));
        window->press("Return");
    }

    ScratchDirectory directory;
    std::unique_ptr<GameWindow> window;
};

TEST_P(WindowGame, PlaysARoundAndQuits) {
    ASSERT_NO_FATAL_FAILURE(registerPlayers());
    const std::string problem = window->waitForPicture(getReadyScreen(2), 30s, false);
    ASSERT_TRUE(problem.empty()) << "get ready:\n" << problem;
    ASSERT_NO_FATAL_FAILURE(playRound({{"X  ", " 0"}, {"AB ", " 0"}}));
    Picture scores = rulesScreen();
    ASSERT_NO_FATAL_FAILURE(enterScore(scores, 1, "12"));
    ASSERT_NO_FATAL_FAILURE(enterScore(scores, 2, "7.5"));
    ASSERT_NO_FATAL_FAILURE(see(totalsScreen({{"X  ", " 12"}, {"AB ", " 7.5"}}), "totals"));
    EXPECT_EQ(fileBytes(directory.path() / "LEXUMO91.DAT"), "\"X  \",12\r\n\"AB \",7.5\r\n");
    window->type("q");
    EXPECT_EQ(window->status(), 0) << window->errors();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowGame,
    ::testing::Values(Size{"Sharp1600x1200", {2048, 1536, std::pair{1600, 1200}, {"--window"}, {}, CLOCK_SPEED}},
                      Size{"WholeLines1800x1300", {2048, 1536, std::pair{1800, 1300}, {"--window", "--integer-scale"}, {}, CLOCK_SPEED}},
                      Size{"FullScreen2560x1440", {2560, 1440, std::nullopt, {"--fullscreen"}, {}, CLOCK_SPEED}}),
    [](const ::testing::TestParamInfo<Size>& param) { return param.param.name; });

}  // namespace
}  // namespace lexumo::acceptance
