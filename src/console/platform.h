#pragma once

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_store.h"
#include "screen.h"
#include "screen_description.h"

namespace lexumo {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;
using Duration = Clock::duration;

// The earlier of two moments something is due; none when neither is.
inline std::optional<Instant> earlier(std::optional<Instant> a, std::optional<Instant> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

// What a line being entered holds, for a front end whose keyboard comes up
// on the screen: the kind of keyboard to bring up.
enum class LineKind { none, text, number };

// What the console shows: the cells, where the cursor stands and whether the
// terminal cursor is to be seen (only during line entry), what the screen
// means where the game has said so (front ends that show only the cells
// leave it aside), and what the line being entered is.
struct View {
    const Screen& screen;
    int cursorRow;
    int cursorColumn;  // may be width + 1: past the edge
    bool cursorVisible;
    const ScreenDescription* description = nullptr;
    LineKind line = LineKind::none;
};

// The few services the console needs from the machine. Each front end is
// one: the terminal, the window, the web page, the share around another
// front end; and the headless twin for tests.
class Platform {
public:
    virtual ~Platform() = default;

    // Monotonic time.
    virtual Instant now() = 0;

    // Local time of day in hundredths of a second since midnight, 0-8639999.
    virtual int hundredthsSinceMidnight() = 0;

    // Brings the display up to date with `view`, then blocks until keys
    // arrive or `deadline` passes (no deadline: until keys arrive). Appends
    // the keys that arrived, each a pollKey text, to `keys`. Never spins.
    // May throw ProgramEnd when the program must end (a signal, a lost
    // terminal).
    virtual void wait(const View& view, std::optional<Instant> deadline,
                      std::vector<std::string>& keys) = 0;

    // Brings the display up to date with `view` without waiting.
    virtual void show(const View& view) = 0;

    // Sounds the bell once.
    virtual void bell() = 0;

    // Replaces the contents of the file `name` with `bytes`, all or nothing.
    // By default on the machine's own file system (replacePosixFile).
    virtual FileOutcome replaceFile(const std::string& name, std::string_view bytes);
};

}  // namespace lexumo
