// lexumo91-display: the game in the window or with the share, or both; the
// terminal program lexumo91 hands over to it when the options ask for them.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "console/console.h"
#include "console/share/share_address.h"
#include "console/share/share_card.h"
#include "console/share/share_look.h"
#include "console/share/share_server.h"
#include "console/share/sharing_platform.h"
#include "console/terminal/terminal.h"
#include "console/vga/vga_font.h"
#include "game/game_flow.h"
#include "game/program.h"
#ifdef LEXUMO_WITH_WINDOW
#include "console/window/window_platform.h"
#endif

namespace {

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

// The share lives inside the game's run, so it ends after the front end and
// before anything is reported.
int play(const lexumo::Options& options) {
    std::optional<lexumo::ShareTarget> target;
    if (options.share) {
        target = lexumo::parseShareTarget(*options.share);
        if (!target) {
            return lexumo::usageError("not a numeric address with an optional port: '" + *options.share + "'");
        }
    } else if (options.sharePublic) {
        return lexumo::usageError("option '--share-public' needs '--share'");
    }
    return lexumo::playToTheEnd([&options, &target] {
        const std::unique_ptr<lexumo::ShareServer> share = target ? startShare(*target, options) : nullptr;
        if (options.window) {
            runInWindow(options, share.get());
        }
        runInTerminal(share.get());
    });
}

}  // namespace

int main(int argc, char** argv) { return lexumo::runProgram(argc, argv, play); }
