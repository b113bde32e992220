// A small program on the real terminal platform for the terminal tests: a
// 40-column screen with shade and box glyphs, colours, a blinking cell and a
// border; every key is shown as its codes on row 20. "w" switches to 80
// columns, "c" shows or hides the cursor at (20, 10), "b" rings the bell,
// "q" ends.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "console/program_end.h"
#include "console/terminal/terminal.h"

namespace {

using lexumo::Cell;
using lexumo::Screen;

void put(Screen& screen, int row, int column, std::string_view text, int fg, int bg, bool blink = false) {
    for (char c : text) {
        screen.at(row, column++) = Cell{static_cast<unsigned char>(c), static_cast<std::uint8_t>(fg),
                                        static_cast<std::uint8_t>(bg), blink};
    }
}

Screen narrowScreen() {
    Screen screen;
    screen.width = lexumo::NARROW_COLUMNS;
    screen.border = 4;
    put(screen, 1, 1, "        LEXUMO 91 TERMINAL TEST         ", 14, 1);
    put(screen, 3, 2, "\xb0\xb1\xb2\xdb", 7, 0);
    put(screen, 4, 2, "\xc9\xcd\xcd\xcd\xbb", 15, 4);
    put(screen, 5, 2, "\xba X \xba", 15, 4);
    put(screen, 6, 2, "\xc8\xcd\xcd\xcd\xbc", 15, 4);
    put(screen, 4, 10, "\xda\xc4\xbf", 10, 0);
    put(screen, 5, 10, "\xb3 \xb3", 10, 0);
    put(screen, 6, 10, "\xc0\xc4\xd9", 10, 0);
    for (int colour = 0; colour < 16; ++colour) {
        put(screen, 8, 2 + colour, "\xdb", colour, 0);
    }
    for (int colour = 0; colour < 8; ++colour) {
        put(screen, 9, 2 + colour, "\x82", 15, colour);
    }
    put(screen, 10, 2, "*", 12, 0, true);
    put(screen, 10, 4, "BLINK", 7, 0);
    put(screen, 12, 2, "BROWN", 6, 0);
    put(screen, 20, 1, "KEY", 7, 0);
    put(screen, 25, 1, "PID " + std::to_string(getpid()), 7, 0);
    return screen;
}

Screen wideScreen() {
    Screen screen;
    screen.border = 1;
    put(screen, 1, 1, "80 COLUMNS", 10, 0);
    put(screen, 3, 2, "\xb0\xb1\xb2\xdb\xc9\xcd\xbb", 7, 0);
    put(screen, 20, 1, "KEY", 7, 0);
    return screen;
}

// Row 20 shows the codes of `key`.
void showKey(Screen& screen, const std::string& key) {
    std::string codes = "KEY";
    for (char c : key) {
        codes += " " + std::to_string(static_cast<unsigned char>(c));
    }
    codes.resize(static_cast<std::size_t>(screen.width), ' ');
    put(screen, 20, 1, codes, 7, 0);
}

int run() {
    lexumo::TerminalPlatform platform;
    Screen screen = narrowScreen();
    bool cursorVisible = false;
    std::vector<std::string> keys;
    for (;;) {
        keys.clear();
        platform.wait(lexumo::View{screen, 20, 10, cursorVisible}, std::nullopt, keys);
        for (const std::string& key : keys) {
            if (key == "q") {
                return 0;
            }
            if (key == "w") {
                screen = wideScreen();
            } else if (key == "c") {
                cursorVisible = !cursorVisible;
            } else if (key == "b") {
                platform.bell();
            }
            showKey(screen, key);
        }
    }
}

}  // namespace

int main() {
    try {
        return run();
    } catch (const lexumo::ProgramEnd& end) {
        return end.status;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "terminal_demo: %s\n", failure.what());
        return 1;
    }
}
