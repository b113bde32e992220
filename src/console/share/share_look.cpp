/*
 * Flattens the window's font into one array, a character's rows together, and packs each palette
 * colour into one number.
 */
#include "share_look.h"

#include "console/vga/vga_palette.h"

namespace lexumo {

ShareLook shareLook(const VgaFont& font) {
    ShareLook look;
    for (int ch = 0; ch < GLYPH_COUNT; ++ch) {
        for (int row = 0; row < GLYPH_HEIGHT; ++row) {
            look.glyphs[static_cast<std::size_t>(ch * GLYPH_HEIGHT + row)] = font.glyphs[ch][row];
        }
    }
    for (std::size_t i = 0; i < look.palette.size(); ++i) {
        const Rgb colour = VGA_PALETTE[i];
        // Red 170, green 85 and blue 0 become 0xAA5500.
        look.palette[i] = static_cast<std::uint32_t>(colour.r) << 16 | colour.g << 8 | colour.b;
    }
    return look;
}

}  // namespace lexumo
