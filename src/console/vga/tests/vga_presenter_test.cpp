#include <gtest/gtest.h>

#include "console/vga/vga_presenter.h"

namespace lexumo {
namespace {

using namespace std::chrono_literals;

// The display started at `start`; each moment below is taken from there.
const Instant start{};
const Duration textPhase = blinkPhaseStart(1);

// A 40-column screen with "AB" at row 3, column 5, B blinking.
Screen blinkingScreen() {
    Screen screen;
    screen.width = NARROW_COLUMNS;
    screen.at(3, 5).ch = 'A';
    screen.at(3, 6) = Cell{'B', 14, 1, true};
    return screen;
}

// Every glyph but the space a solid block.
VgaFont solidFont() {
    VgaFont font;
    for (auto& glyph : font.glyphs) glyph.fill(0xFF);
    font.glyphs[' '].fill(0);
    return font;
}

PixelRect cellAt(int row, int column) { return cellRect(NARROW_COLUMNS, row, column); }

struct Presented {
    Screen screen = blinkingScreen();
    VgaPresenter presenter{solidFont(), start};

    VgaFrame at(Duration since, bool resized = false) {
        return presenter.frame(View{screen, 1, 1, false}, start + since, resized);
    }
};

// The blink's turns take turns: each new to the content once, then shown
// again; a change of content, or all painted anew, starts them afresh.
TEST(VgaPresenter, BlinkTurnsAreNewOnceForEachContent) {
    Presented p;
    EXPECT_TRUE(p.at(0ms).whole);
    EXPECT_EQ(p.at(textPhase / 2).runs, std::vector<PixelRect>{});
    const struct {
        Duration at;
        std::optional<int> turn;
        bool shown;
    } turns[] = {
        {textPhase, 1, false},      // the text hidden: turn 0 + the cursor's 1
        {2 * textPhase, 3, false},  // shown again
        {3 * textPhase, 1, true},
        {4 * textPhase, 3, true},
    };
    for (const auto& t : turns) {
        SCOPED_TRACE(t.at.count());
        const VgaFrame frame = p.at(t.at);
        EXPECT_FALSE(frame.whole);
        EXPECT_EQ(frame.turn, t.turn);
        EXPECT_EQ(frame.turnShown, t.shown);
        EXPECT_EQ(frame.runs, std::vector<PixelRect>{cellAt(3, 6)});
    }
    p.screen.at(3, 5).ch = 'C';
    const VgaFrame changed = p.at(4 * textPhase + 1ms);
    EXPECT_EQ(changed.turn, std::nullopt);
    EXPECT_EQ(changed.runs, std::vector<PixelRect>{cellAt(3, 5)});
    const VgaFrame next = p.at(5 * textPhase);
    EXPECT_EQ(next.turn, 1);
    EXPECT_FALSE(next.turnShown);
    p.at(6 * textPhase);
    EXPECT_TRUE(p.at(6 * textPhase + 1ms, true).whole);
    const VgaFrame resized = p.at(7 * textPhase);
    EXPECT_EQ(resized.turn, 1);
    EXPECT_FALSE(resized.turnShown);
}

// The text image holds what the cells look like at that moment.
TEST(VgaPresenter, TheImageShowsTheBlinkPhase) {
    Presented p;
    const PixelRect b = cellAt(3, 6);
    p.at(0ms);
    EXPECT_EQ(p.presenter.image().at(b.x, b.y), 14);
    p.at(textPhase);
    EXPECT_EQ(p.presenter.image().at(b.x, b.y), 1);
}

TEST(VgaPresenter, AllIsPaintedAfterAResizeOrANewWidthOrBorder) {
    Presented p;
    p.at(0ms);
    EXPECT_TRUE(p.at(1ms, true).whole);
    EXPECT_FALSE(p.at(2ms).whole);
    p.screen.border = 4;
    EXPECT_TRUE(p.at(3ms).whole);
    EXPECT_EQ(p.presenter.border(), 4);
    p.screen.width = WIDE_COLUMNS;
    EXPECT_TRUE(p.at(4ms).whole);
}

// Steady, the blinking text stays lit and nothing is due but the deadline.
TEST(VgaPresenter, SteadyShowsTheTextLitAndNeverWakesForTheBlink) {
    Presented p;
    p.presenter.setSteady(true);
    const PixelRect b = cellAt(3, 6);
    p.at(0ms);
    EXPECT_TRUE(p.at(textPhase).runs.empty());
    EXPECT_EQ(p.presenter.image().at(b.x, b.y), 14);
    const View view{p.screen, 3, 6, true};
    EXPECT_EQ(p.presenter.wakeTime(view, std::nullopt, start), std::nullopt);
    EXPECT_EQ(p.presenter.wakeTime(view, start + 1s, start), start + 1s);
}

// The cursor's phase while it shows, else the text's while a cell blinks,
// else only the deadline.
TEST(VgaPresenter, WakesAtTheNextBlinkThatShows) {
    Presented p;
    Screen still;
    const struct {
        const char* name;
        const Screen& screen;
        bool cursor;
        std::optional<Instant> deadline;
        std::optional<Instant> wake;
    } cases[] = {
        {"cursor", still, true, std::nullopt, start + blinkPhaseStart(2, CURSOR_FRAMES)},
        {"blinking text", p.screen, false, std::nullopt, start + textPhase},
        {"nothing blinks", still, false, std::nullopt, std::nullopt},
        {"an earlier deadline", p.screen, true, start + 150ms, start + 150ms},
        {"a later deadline", still, false, start + 1s, start + 1s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const View view{c.screen, 1, 1, c.cursor};
        EXPECT_EQ(p.presenter.wakeTime(view, c.deadline, start + 120ms), c.wake);
    }
}

}  // namespace
}  // namespace lexumo
