#pragma once

#include <array>
#include <cstdint>

#include "console/vga/vga_font.h"

namespace lexumo {

// The glyphs the viewers' page draws with: the 8 x 16 glyph of every code
// page 437 character, 16 rows of 8 dots, the high bit leftmost.
struct ShareLook {
    std::array<std::uint8_t, 256 * 16> glyphs{};
};

// The viewers draw with the window's font.
ShareLook shareLook(const VgaFont& font);

}  // namespace lexumo
