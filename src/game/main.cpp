#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

#include "console/console.h"
#include "console/program_end.h"
#include "console/share/share_address.h"
#include "console/share/share_card.h"
#include "console/share/share_look.h"
#include "console/share/share_server.h"
#include "console/share/sharing_platform.h"
#include "console/terminal/terminal.h"
#include "console/vga/vga_font.h"
#include "game/game_flow.h"
#include "game/options.h"
#ifdef LEXUMO_WITH_WINDOW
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

int usageError(const std::string& message) {
    std::fprintf(stderr, "lexumo91: %s\n%sTry 'lexumo91 --help' for more information.\n", message.c_str(),
                 lexumo::usageText().c_str());
    return lexumo::EXIT_USAGE;
}

std::string fontPath(const lexumo::Options& options) {
    return options.font.value_or(std::string(lexumo::DEFAULT_FONT_PATH));
}

// The game on `platform`; with a share, through a platform that also hands
// every new image to the share.
[[noreturn]] void runGameOn(lexumo::Platform& platform, lexumo::ShareServer* share) {
    if (share == nullptr) {
        lexumo::Console console(platform);
        lexumo::runGame(console);
    }
    lexumo::SharingPlatform sharing(platform, *share);
    lexumo::Console console(sharing);
    lexumo::runGame(console);
}

// With a share, the share screen shows the phones where to go first; the
// code then stays in the margin where it fits.
[[noreturn]] void runInTerminal(lexumo::ShareServer* share) {
    lexumo::TerminalPlatform platform;
    if (share != nullptr) {
        lexumo::showShareCard(platform, share->url());
        platform.setMarginNote(lexumo::shareMarginNote(share->url(), lexumo::qrCodeOf(share->url())));
    }
    runGameOn(platform, share);
}

#ifdef LEXUMO_WITH_WINDOW
// The font is read before the window opens: a font that cannot be used
// opens none.
[[noreturn]] void runInWindow(const lexumo::Options& options, lexumo::ShareServer* share) {
    lexumo::WindowSettings settings{lexumo::loadVgaFont(fontPath(options)), options.fullScreen,
                                    options.integerScale};
    lexumo::WindowPlatform platform(std::move(settings));
    if (share != nullptr) {
        lexumo::showShareCard(platform, share->url());
    }
    runGameOn(platform, share);
}
#else
[[noreturn]] void runInWindow(const lexumo::Options&, lexumo::ShareServer*) {
    throw std::runtime_error("this lexumo91 was built without the window (SDL2)");
}
#endif

// The share listens before the front end starts, so that an address it
// cannot take is reported on a plain terminal. Its viewers draw with the
// window's font.
std::unique_ptr<lexumo::ShareServer> startShare(const lexumo::ShareTarget& target,
                                                const lexumo::Options& options) {
    return std::make_unique<lexumo::ShareServer>(lexumo::chooseShareAddress(target, options.sharePublic),
                                                 lexumo::shareLook(lexumo::loadVgaFont(fontPath(options))));
}

// The terminal is handed back, the window closed, before anything is
// reported: the platform lives inside the try block, so it is gone when a
// handler runs; the share ends after it.
int play(const lexumo::Options& options) {
    std::optional<lexumo::ShareTarget> target;
    if (options.share) {
        target = lexumo::parseShareTarget(*options.share);
        if (!target) {
            return usageError("not a numeric address with an optional port: '" + *options.share + "'");
        }
    } else if (options.sharePublic) {
        return usageError("option '--share-public' needs '--share'");
    }
    try {
        const std::unique_ptr<lexumo::ShareServer> share = target ? startShare(*target, options) : nullptr;
        if (options.window) {
            runInWindow(options, share.get());
        } else {
            runInTerminal(share.get());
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
                return usageError(parsed.message);
            } else {
                return play(parsed);
            }
        },
        lexumo::parseOptions(argc, argv));
}
