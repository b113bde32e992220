#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless.h"
#include "console/screen.h"
#include "game/records.h"

namespace lexumo::testing {

// A console on the headless twin.
struct Rig {
    HeadlessPlatform platform;
    Console console{platform};
};

// `length` cells of `row` from `column`, as text.
inline std::string cellsText(const Screen& screen, int row, int column, int length) {
    std::string text;
    for (int c = column; c < column + length; ++c) text += static_cast<char>(screen.at(row, c).ch);
    return text;
}

// The visible row, `screen.width` characters.
inline std::string rowText(const Screen& screen, int row) {
    return cellsText(screen, row, 1, screen.width);
}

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

inline std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::set<std::string> entriesOf(const std::filesystem::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Runs each test in a fresh working directory of its own, with umask 022;
// the old directory and umask come back afterwards.
class InTemporaryDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "lexumo-players-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        std::filesystem::current_path(directory_);
        previousMask_ = ::umask(022);
    }

    void TearDown() override {
        ::umask(previousMask_);
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }

    const std::filesystem::path& directory() const { return directory_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path directory_;
    mode_t previousMask_ = 0;
};

}  // namespace lexumo::testing
