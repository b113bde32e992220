// lexumo91 in a browser page: the game on the page's console. The page
// fetches the font and starts the module; when the game ends the page
// shows the standings and offers a new game.
#include <emscripten.h>

#include <memory>
#include <string>

#include "console/console.h"
#include "console/vga/vga_font.h"
#include "console/web/web_platform.h"
#include "game/game_flow.h"
#include "game/program.h"

namespace {

EM_JS(int, page_font_size, (), { return LexumoPage.font.length; });
EM_JS(void, page_font_copy, (char* into), { HEAPU8.set(LexumoPage.font, into); });
EM_JS(void, page_ended, (int status), { LexumoPage.ended(status); });

std::string pageFont() {
    std::string bytes(static_cast<std::size_t>(page_font_size()), '\0');
    page_font_copy(bytes.data());
    return bytes;
}

}  // namespace

int main() {
    const int status = lexumo::playToTheEnd([] {
        // The picture it keeps is larger than the stack.
        const auto platform = std::make_unique<lexumo::WebPlatform>(lexumo::parseVgaFont(pageFont(), "vga-font.psf"));
        lexumo::Console console(*platform);
        lexumo::runGame(console);
    });
    page_ended(status);
    return status;
}
