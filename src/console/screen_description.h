#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lexumo {

// The step of the game a screen is at, as far as a front end that shows
// its meaning needs to know; Text for every screen not otherwise known.
enum class ScreenKind {
    Text, Title, Count, Initials, GetReady, Round, TimeUp, LastBoard, ScoreEntry, Totals, Final, Error
};

// The kinds whose meaning is their text: their description carries the
// screen's lines.
bool readAsText(ScreenKind kind);

// Where the screen is: its kind, and for the initials and the points the
// number of the player asked (1-7; 0 elsewhere).
struct ScreenStep {
    ScreenKind kind = ScreenKind::Text;
    int player = 0;
    bool operator==(const ScreenStep&) const = default;
};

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

// What the screen means. The console fills in what it alone knows (the
// step's kind, the line being typed, the running ticker, the text of a
// screen read as text, a fatal report's message); the game's describer
// adds the rest from its records.
struct ScreenDescription {
    ScreenKind kind = ScreenKind::Text;
    int round = 0;                   // rounds begun so far
    std::vector<std::string> faces;  // the board row by row, when it is shown
    std::optional<DescribedClock> clock;
    std::vector<DescribedPlayer> players;
    std::string prompt;                // "\n" between two lines
    std::string player;                // the number asked for initials, the initials asked for points
    std::optional<std::string> entry;  // the line typed so far, while one is entered
    std::vector<std::string> rules;
    std::string message;             // a fatal report's
    std::vector<std::string> lines;  // the screen's text, for the kinds read as text
    bool operator==(const ScreenDescription&) const = default;
};

// Adds the game's meaning to the console's part of a description, for the
// step at hand.
using ScreenDescriber = std::function<void(const ScreenStep& step, ScreenDescription& description)>;

}  // namespace lexumo
