// The whole game as players meet it in the window: the built program in a
// real X server on a clock twenty times faster, typed at with xdotool,
// every screen read back from the X server's pixels cell by cell through
// the font's glyphs and the palette, the border around the image, the
// blink, the score file byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_window.h"
#include "whole_game.h"

namespace lexumo::acceptance {
namespace {

struct Size {
    const char* name;
    GameWindow::Setup setup;
};

void PrintTo(const Size& size, std::ostream* out) { *out << size.name; }

// The script's keys as xdotool names them.
class WindowDriver final : public GameDriver {
public:
    explicit WindowDriver(const GameWindow& window) : window_(window) {}
    const testing::WatchedScreen& watched() const override { return window_; }
    void type(const std::string& text) const override { window_.type(text); }
    void press(GameKey key) const override { window_.press(key == GameKey::Enter ? "Return" : "space"); }
    Milliseconds interval() const override { return 20ms; }

private:
    const GameWindow& window_;
};

class WindowGame : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        if (const std::string missing = missingWindowTools(); !missing.empty()) GTEST_SKIP() << missing;
        window = std::make_unique<GameWindow>(directory.path(), GetParam().setup);
        ASSERT_TRUE(window->open()) << "no window opened: " << window->whyNoWindow();
    }

    // With whole lines every scan line is the same number of window rows;
    // elsewhere a pixel blended from two stands between pure runs, one
    // wide.
    void checkScaling() const {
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

    ScratchDirectory directory;
    std::unique_ptr<GameWindow> window;
};

TEST_P(WindowGame, PlaysTwoRoundsAndQuits) {
    ASSERT_NO_FATAL_FAILURE(playWholeGame(WindowDriver(*window), directory.path(), [&] { checkScaling(); }));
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
