#pragma once

#include <string>
#include <string_view>

#include "share_server.h"

namespace lexumo {

// The viewers' page, which loads its script and style from under `token`.
std::string sharePage(std::string_view token);

// The page's script, with the glyphs and the palette it draws with.
std::string shareScript(const ShareLook& look);

std::string shareStyle();

// What a viewer beyond the limit is shown.
std::string tableFullPage();

}  // namespace lexumo
