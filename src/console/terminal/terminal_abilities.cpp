// Kept apart: <term.h> defines a macro for every terminal capability name
// (columns, lines, ...), so it comes after every header of ours.
#include "terminal.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace lexumo {
namespace {

bool hasString(const char* capability) {
    const char* value = tigetstr(capability);
    return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

// What the terminal of type `type` lacks for a full-screen picture, or "".
std::string missingAbility(const std::string& type) {
    const std::string terminal = "the terminal \"" + type + "\"";
    if (!hasString("cup")) {
        return terminal + " cannot move the cursor to a place on the screen (no cup)";
    }
    if (!hasString("smcup") && !hasString("clear")) {
        return terminal + " has neither an alternate screen nor a way to clear the screen (no smcup, no clear)";
    }
    return {};
}

}  // namespace

// Reads the terminal's description without sending anything to it, so a
// terminal that cannot show the game gets nothing drawn on it.
void requireScreenAbilities() {
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == '\0') {
        throw NoTerminal("the terminal type is not set (TERM)");
    }
    int found = 0;
    if (setupterm(type, STDOUT_FILENO, &found) != OK) {
        throw NoTerminal(std::string("unknown terminal type \"") + type + "\"");
    }
    const std::string missing = missingAbility(type);
    del_curterm(cur_term);
    if (!missing.empty()) {
        throw NoTerminal(missing);
    }
}

}  // namespace lexumo
