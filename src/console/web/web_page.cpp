/*
 * Passes the console font in from the page's LexumoPage object and the end status out to it.
 */
#include "web_page.h"

#include <emscripten.h>

namespace lexumo {
namespace {

EM_JS(int, page_font_size, (), { return LexumoPage.font.length; });
EM_JS(void, page_font_copy, (char* into), { HEAPU8.set(LexumoPage.font, into); });
EM_JS(void, page_ended, (int status), { LexumoPage.ended(status); });

}  // namespace

std::string pageFont() {
    // Sized first, since the copy is given no length.
    std::string bytes(static_cast<std::size_t>(page_font_size()), '\0');
    page_font_copy(bytes.data());
    return bytes;
}

void pageEnded(int status) { page_ended(status); }

}  // namespace lexumo
