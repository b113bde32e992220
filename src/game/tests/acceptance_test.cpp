// The whole game as three players meet it in a real terminal: the built
// program in tmux on a clock twenty times faster, every screen read back
// cell by cell with its colours, the score file read byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_terminal.h"
#include "whole_game.h"

namespace lexumo::acceptance {
namespace {

struct Window {
    const char* name;
    int columns;
    int rows;
    bool startsSmall;  // starts in 60 x 20 and is enlarged to 80 x 25
};

void PrintTo(const Window& window, std::ostream* out) { *out << window.name; }

// The script's keys as tmux names them.
class TerminalDriver final : public GameDriver {
public:
    explicit TerminalDriver(const GameTerminal& terminal) : terminal_(terminal) {}
    const testing::WatchedScreen& watched() const override { return terminal_; }
    void type(const std::string& text) const override { terminal_.type(text); }
    void press(GameKey key) const override { terminal_.sendKeys({key == GameKey::Enter ? "Enter" : "Space"}); }
    Milliseconds interval() const override { return 10ms; }

private:
    const GameTerminal& terminal_;
};

class WholeGame : public ::testing::TestWithParam<Window> {
protected:
    void SetUp() override {
        if (const std::string missing = missingTools(); !missing.empty()) GTEST_FAIL() << missing;
        const Window& window = GetParam();
        terminal = std::make_unique<GameTerminal>(window.startsSmall ? 60 : window.columns,
                                                  window.startsSmall ? 20 : window.rows, directory.path());
    }

    ScratchDirectory directory;
    std::unique_ptr<GameTerminal> terminal;
};

TEST_P(WholeGame, PlaysTwoRoundsAndQuits) {
    if (GetParam().startsSmall) {
        // Too small for the screen: a notice asks for more room while the
        // title waits underneath.
        ASSERT_TRUE(terminal->waitForText("LEXUMO 91 needs a larger window:")) << terminal->capture();
        const SeenScreen small = terminal->screen();
        EXPECT_EQ(small.text(7), std::string(14, ' ') + "LEXUMO 91 needs a larger window:" + std::string(14, ' '));
        EXPECT_EQ(small.text(8), std::string(16, ' ') + "at least 40 x 24 characters." + std::string(16, ' '));
        EXPECT_EQ(small.text(10), std::string(15, ' ') + "Enlarge it to see this screen;" + std::string(15, ' '));
        EXPECT_EQ(small.text(11), std::string(14, ' ') + "what you type meanwhile is kept." + std::string(14, ' '));
        terminal->resize(80, 25);
    }
    ASSERT_NO_FATAL_FAILURE(playWholeGame(TerminalDriver(*terminal), directory.path()));
    expectHandedBack(waitForShellReport(*terminal), 0, GetParam().startsSmall);
}

INSTANTIATE_TEST_SUITE_P(Terminals, WholeGame,
                         ::testing::Values(Window{"In80x25", 80, 25, false}, Window{"In80x24", 80, 24, false},
                                           Window{"In120x40", 120, 40, false},
                                           Window{"From60x20To80x25", 80, 25, true}),
                         [](const ::testing::TestParamInfo<Window>& param) { return param.param.name; });

}  // namespace
}  // namespace lexumo::acceptance
