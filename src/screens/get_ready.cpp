#include "screens/get_ready.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "contact_lines.h"

namespace lexumo {

namespace {

constexpr int NOTICE_TOP_ROW = 11;
constexpr int NOTICE_COLUMN = 11;
constexpr std::size_t NOTICE_WIDTH = 22;

// Eleven lines of NOTICE_WIDTH characters each; the blanks are part of the
// black block.
constexpr std::array<std::string_view, 11> NOTICE_LINES = {
    "                      ",
    "   ANY CONTRIBUTION   ",
    "       WILL BE        ",
    "     APPRECIATED      ",
    "         ---          ",
    CONTACT_NAME_LINE,
    CONTACT_STREET_LINE,
    CONTACT_TOWN_LINE,
    "         ---          ",
    CONTACT_MAIL_LINE,
    "                      ",
};
static_assert(std::all_of(NOTICE_LINES.begin(), NOTICE_LINES.end(),
                          [](std::string_view line) { return line.size() == NOTICE_WIDTH; }));

}  // namespace

// Draws on the caller's freshly cleared screen, so its background shows
// around the heading and the notice.
void showGetReady(Console& console) {
    console.markStep(ScreenKind::GetReady);
    console.moveCursor(6, 14);
    console.setColors(26, 1);
    console.putLine("...GET READY...");
    console.setColors(14, 0);
    for (std::size_t line = 0; line < NOTICE_LINES.size(); ++line) {
        console.moveCursor(NOTICE_TOP_ROW + static_cast<int>(line), NOTICE_COLUMN);
        console.putLine(NOTICE_LINES[line]);
    }
    console.setColors(1, 2);
    console.pause(GETREADY_PAUSE_COUNT * GETREADY_COUNT_STEP);
}

}  // namespace lexumo
