#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

#include "console/console.h"
#include "console/program_end.h"
#include "console/terminal/terminal.h"
#include "game/game_flow.h"
#include "game/options.h"
#ifdef LEXUMO_WITH_WINDOW
#include "console/vga/vga_font.h"
#include "console/window/window_platform.h"
#endif

namespace {

// Prints an answer to --help or --version; an answer that cannot be written
// (a full disk, a closed pipe) is a failure.
int answer(const std::string& text) {
    if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) {
        return EXIT_SUCCESS;
    }
    std::fprintf(stderr, "lexumo91: standard output: %s\n", std::strerror(errno));
    return EXIT_FAILURE;
}

[[noreturn]] void runInTerminal() {
    lexumo::TerminalPlatform platform;
    lexumo::Console console(platform);
    lexumo::runGame(console);
}

#ifdef LEXUMO_WITH_WINDOW
// The font is read before the window opens: a font that cannot be used
// opens none.
[[noreturn]] void runInWindow(const lexumo::Options& options) {
    lexumo::WindowSettings settings{
        lexumo::loadVgaFont(options.font.value_or(std::string(lexumo::DEFAULT_FONT_PATH))),
        options.fullScreen, options.integerScale};
    lexumo::WindowPlatform platform(std::move(settings));
    lexumo::Console console(platform);
    lexumo::runGame(console);
}
#else
[[noreturn]] void runInWindow(const lexumo::Options&) {
    throw std::runtime_error("this lexumo91 was built without the window (SDL2)");
}
#endif

// The terminal is handed back, the window closed, before anything is
// reported: the platform lives inside the try block, so it is gone when a
// handler runs.
int play(const lexumo::Options& options) {
    try {
        if (options.window) {
            runInWindow(options);
        } else {
            runInTerminal();
        }
    } catch (const lexumo::ProgramEnd& end) {
        if (!end.reason.empty()) {
            std::fprintf(stderr, "lexumo91: %s\n", end.reason.c_str());
        }
        return end.status;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "lexumo91: %s\n", failure.what());
        return EXIT_FAILURE;
    } catch (...) {
        std::fprintf(stderr, "lexumo91: unexpected failure\n");
        return EXIT_FAILURE;
    }
}

}  // namespace

int main(int argc, char** argv) {
    return std::visit(
        [](const auto& parsed) {
            using Parsed = std::decay_t<decltype(parsed)>;
            if constexpr (std::is_same_v<Parsed, lexumo::HelpRequest>) {
                return answer(lexumo::helpText());
            } else if constexpr (std::is_same_v<Parsed, lexumo::VersionRequest>) {
                return answer(lexumo::versionText());
            } else if constexpr (std::is_same_v<Parsed, lexumo::UsageError>) {
                std::fprintf(stderr, "lexumo91: %s\n%sTry 'lexumo91 --help' for more information.\n",
                             parsed.message.c_str(), lexumo::usageText().c_str());
                return lexumo::EXIT_USAGE;
            } else {
                return play(parsed);
            }
        },
        lexumo::parseOptions(argc, argv));
}
