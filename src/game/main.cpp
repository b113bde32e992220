#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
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
#include "game/game_flow.h"
#include "game/options.h"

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

// With --share the game runs on the terminal through a platform that also
// hands every new image to the share, after the share screen has shown
// the phones where to go; the code stays in the margin where it fits.
[[noreturn]] void playShared(const lexumo::ShareTarget& target, bool allowPublic) {
    lexumo::ShareServer share(lexumo::chooseShareAddress(target, allowPublic),
                              lexumo::shareLook(lexumo::loadVgaFont(std::string(lexumo::DEFAULT_FONT_PATH))));
    lexumo::TerminalPlatform terminal;
    lexumo::showShareCard(terminal, share.url());
    terminal.setMarginNote(lexumo::shareMarginNote(share.url(), lexumo::qrCodeOf(share.url())));
    lexumo::SharingPlatform platform(terminal, share);
    lexumo::Console console(platform);
    lexumo::runGame(console);
}

// The terminal is handed back before anything is reported: the platform
// lives inside the try block, so it is gone when a handler runs.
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
        if (target) {
            playShared(*target, options.sharePublic);
        }
        lexumo::TerminalPlatform platform;
        lexumo::Console console(platform);
        lexumo::runGame(console);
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
