#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/screen.h"
#include "console/testing/files.h"
#include "console/testing/rig.h"
#include "console/testing/scratch_directory.h"
#include "console/testing/screen_text.h"
#include "records/roster.h"

namespace lexumo::testing {

// `text` followed by blanks up to `width`.
inline std::string padded(std::string text, int width) {
    text.resize(static_cast<std::size_t>(width), ' ');
    return text;
}

// Every cell of `row` from `first` to `last` in these colours.
inline ::testing::AssertionResult coloursAre(const Screen& screen, int row, int first, int last,
                                             int fg, int bg, bool blink = false) {
    for (int c = first; c <= last; ++c) {
        const Cell& cell = screen.at(row, c);
        if (cell.fg != fg || cell.bg != bg || cell.blink != blink) {
            return ::testing::AssertionFailure()
                   << "cell (" << row << ", " << c << ") '" << cell.ch << "' is " << int{cell.fg}
                   << " on " << int{cell.bg} << (cell.blink ? " blinking" : "") << ", not " << fg
                   << " on " << bg << (blink ? " blinking" : "");
        }
    }
    return ::testing::AssertionSuccess();
}

// Every visible cell of the screen blank in these colours.
inline ::testing::AssertionResult blankScreen(const Screen& screen, int fg, int bg) {
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        if (rowText(screen, r) != std::string(static_cast<std::size_t>(screen.width), ' ')) {
            return ::testing::AssertionFailure() << "row " << r << " reads '" << rowText(screen, r) << "'";
        }
        if (auto colours = coloursAre(screen, r, 1, screen.width, fg, bg); !colours) return colours;
    }
    return ::testing::AssertionSuccess();
}

inline PlayerRoster rosterOf(const std::vector<std::pair<std::string, float>>& players) {
    PlayerRoster roster;
    roster.count = static_cast<int>(players.size());
    for (int i = 1; i <= roster.count; ++i) {
        roster.slot(i).initials = players[static_cast<std::size_t>(i - 1)].first;
        roster.slot(i).total = players[static_cast<std::size_t>(i - 1)].second;
    }
    return roster;
}

}  // namespace lexumo::testing
