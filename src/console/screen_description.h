#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace lexumo {

// Which screen of the game is up, as far as a front end that shows its
// meaning needs to know; Text for every screen that is read as text.
enum class ScreenKind { Text, Round, TimeUp, LastBoard, ScoreEntry, Totals };

struct DescribedPlayer {
    std::string initials;
    float total = 0.0f;
    bool operator==(const DescribedPlayer&) const = default;
};

// The round clock as the screen shows it: the stars so far, and when and at
// what interval the ticker that writes them started.
struct DescribedClock {
    int stars = 0;
    std::chrono::steady_clock::time_point started{};
    std::chrono::steady_clock::duration interval{};
    bool operator==(const DescribedClock&) const = default;
};

// What the screen means, set by the game's steps as they draw it. A
// cleared screen means nothing yet: it is Text until a step says more.
struct ScreenDescription {
    ScreenKind kind = ScreenKind::Text;
    int round = 0;                   // rounds begun so far
    std::vector<std::string> faces;  // the board row by row, when it is shown
    std::optional<DescribedClock> clock;
    std::vector<DescribedPlayer> players;
    std::string prompt;
    bool operator==(const ScreenDescription&) const = default;
};

}  // namespace lexumo
