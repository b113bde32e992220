#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/program_end.h"
#include "console/terminal.h"
#include "game/game_flow.h"
#ifdef LEXUMO_WITH_WINDOW
#include "console/vga/vga_font.h"
#include "console/window/window_platform.h"
#endif

namespace {

// How the console is shown: in the terminal, or in a window of its own.
struct Display {
    bool window = false;
    bool fullScreen = false;
    bool integerScale = false;
    std::optional<std::string> font;
};

std::optional<Display> readDisplay(int argc, char** argv) {
    Display display;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--window") {
            display.window = true;
        } else if (argument == "--fullscreen") {
            display.window = display.fullScreen = true;
        } else if (argument == "--integer-scale") {
            display.integerScale = true;
        } else if (argument == "--font" && i + 1 < argc) {
            display.font = argv[++i];
        } else if (argument.starts_with("--font=")) {
            display.font = std::string(argument.substr(7));
        } else {
            std::fprintf(stderr, "lexumo91: unknown argument '%s'\n", argv[i]);
            return std::nullopt;
        }
    }
    return display;
}

void runInTerminal() {
    lexumo::TerminalPlatform platform;
    lexumo::Console console(platform);
    lexumo::runGame(console);
}

#ifdef LEXUMO_WITH_WINDOW
// The font is read before the window opens: a font that cannot be used
// opens none.
void runInWindow(const Display& display) {
    lexumo::WindowSettings settings{
        lexumo::loadVgaFont(display.font.value_or(std::string(lexumo::DEFAULT_FONT_PATH))),
        display.fullScreen, display.integerScale};
    lexumo::WindowPlatform platform(std::move(settings));
    lexumo::Console console(platform);
    lexumo::runGame(console);
}
#else
void runInWindow(const Display&) {
    throw std::runtime_error("this lexumo91 was built without the window (SDL2)");
}
#endif

}  // namespace

// The terminal is handed back, the window closed, before anything is
// reported: the platform lives inside the try block, so it is gone when a
// handler runs.
int main(int argc, char** argv) {
    const std::optional<Display> display = readDisplay(argc, argv);
    if (!display) {
        return 2;
    }
    try {
        if (display->window) {
            runInWindow(*display);
        } else {
            runInTerminal();
        }
    } catch (const lexumo::ProgramEnd& end) {
        return end.status;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "lexumo91: %s\n", failure.what());
        return EXIT_FAILURE;
    } catch (...) {
        std::fprintf(stderr, "lexumo91: unexpected failure\n");
        return EXIT_FAILURE;
    }
}
