#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "share_look.h"

namespace lexumo {

// One file the viewers' page is made of, served as "/S/TOKEN/NAME".
struct SharePageFile {
    std::string name;
    std::string_view contentType;
    std::string body;
};

// The viewers' page, served as "/S/TOKEN", which loads the rest from
// under the token.
std::string sharePage(std::string_view token);

// Every file under the token: the page's modules and styles (the share's
// own and the pages' toolkit, built into the program) and "font.bin", the
// glyphs of `look`.
std::vector<SharePageFile> sharePageFiles(const ShareLook& look);

// True when `name` is one of the files above.
bool isSharePageFile(std::string_view name);

// What a viewer beyond the limit is shown, in the page's look.
std::string tableFullPage(std::string_view token);

}  // namespace lexumo
