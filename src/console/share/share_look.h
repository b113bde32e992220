#pragma once

#include <array>
#include <cstdint>

#include "console/vga/vga_font.h"

namespace lexumo {

// What the viewers' page draws with: the 8 x 16 glyph of every code page
// 437 character (16 rows of 8 pixels, the high bit leftmost) and the
// sixteen palette colours as 0xRRGGBB.
struct ShareLook {
    std::array<std::uint8_t, 256 * 16> glyphs{};
    std::array<std::uint32_t, 16> palette{};
};

// The viewers draw with the window's font and the VGA palette.
ShareLook shareLook(const VgaFont& font);

}  // namespace lexumo
