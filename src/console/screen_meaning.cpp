#include "console.h"

namespace lexumo {

// A round begins when its screen is first described, so the count needs
// nothing from the game but its screens.
void Console::describeScreen(ScreenKind kind, std::string_view prompt) {
    if (kind == ScreenKind::Round && description_.kind != ScreenKind::Round) {
        ++description_.round;
    }
    description_.kind = kind;
    description_.prompt = prompt;
}

void Console::describeBoard(std::vector<std::string> faces) {
    description_.faces = std::move(faces);
}

void Console::describePlayers(std::vector<DescribedPlayer> players) {
    description_.players = std::move(players);
}

void Console::describeClockStart() {
    description_.clock = DescribedClock{0, ticker_.started(), ticker_.interval()};
}

void Console::describeStars(int stars) {
    if (description_.clock) {
        description_.clock->stars = stars;
    }
}

void Console::forgetDescription() {
    const int rounds = description_.round;
    description_ = ScreenDescription{};
    description_.round = rounds;
}

}  // namespace lexumo
