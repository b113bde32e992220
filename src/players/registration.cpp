#include "players/registration.h"

#include <string>

namespace lexumo {
namespace {

// The key's numeric value: a digit's own value, 0 for any other key.
int keyValue(const std::string& key) {
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
        return key[0] - '0';
    }
    return 0;
}

// Draws the count screen until a key from 1 to 7 comes, and returns it.
int askCount(Console& console) {
    for (;;) {
        console.setColors(15, 2);
        console.clearScreen();
        console.markStep(ScreenKind::Count);
        console.setColors(30, 9);
        console.moveCursor(1, 9);
        console.putLine(" MAXIMUM OF 7 PLAYERS ");
        console.setColors(15, 2);
        console.moveCursor(2, 5);
        console.putText(" " + std::string(COUNT_PROMPT) + " ");
        const int value = keyValue(waitKey(console, 2, 34));
        if (value >= 1 && value <= MAX_PLAYERS) {
            return value;
        }
    }
}

void showInitialsHeading(Console& console) {
    console.putLine();
    console.putSpaces(9);
    console.setColors(30, 5);
    console.putLine(" 3 INITIALS PER NAME ");
    console.setColors(15, 2);
}

// Asks player `number` until the entry is not empty; returns it upper-cased
// (a to z only), cut or blank-padded to INITIALS_LENGTH.
std::string askInitials(Console& console, int number) {
    for (;;) {
        console.markStep(ScreenKind::Initials, number);
        console.putSpaces(6);
        console.setColors(15, 2);
        console.putText(" " + std::string(INITIALS_PROMPT));
        console.putNumber(static_cast<float>(number), false);
        console.setColors(15, 2);
        std::string entry = console.readLine("");
        for (char& c : entry) {
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
        console.putLine();
        if (entry.size() > INITIALS_LENGTH) {
            entry.resize(INITIALS_LENGTH);
        }
        if (!entry.empty()) {
            entry.resize(INITIALS_LENGTH, ' ');
            return entry;
        }
        console.clearScreen();
    }
}

}  // namespace

void registerPlayers(Console& console, PlayerRoster& roster) {
    roster.count = askCount(console);
    showInitialsHeading(console);
    for (int i = 1; i <= roster.count; ++i) {
        console.putLine();
        roster.slot(i).initials = askInitials(console, i);
    }
}

}  // namespace lexumo
