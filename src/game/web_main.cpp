// lexumo91 in a browser page: the game on the page's console. The page
// fetches the font and starts the module; when the game ends the page
// shows the standings and offers a new game.
#include <memory>

#include "console/console.h"
#include "console/vga/vga_font.h"
#include "console/web/web_page.h"
#include "console/web/web_platform.h"
#include "game/game_flow.h"
#include "game/program.h"

int main() {
    const int status = lexumo::playToTheEnd([] {
        // The picture it keeps is larger than the stack.
        const auto platform =
            std::make_unique<lexumo::WebPlatform>(lexumo::parseVgaFont(lexumo::pageFont(), "vga-font.psf"));
        lexumo::Console console(*platform);
        lexumo::runGame(console);
    });
    lexumo::pageEnded(status);
    return status;
}
