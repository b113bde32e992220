/*
 * Flattens the font's glyph table into one array, glyph after glyph, each from its top row down.
 */
#include "share_look.h"

namespace lexumo {

ShareLook shareLook(const VgaFont& font) {
    ShareLook look;
    for (int ch = 0; ch < GLYPH_COUNT; ++ch) {
        for (int row = 0; row < GLYPH_HEIGHT; ++row) {
            // Row 3 of character 65 lands at 65 * 16 + 3 = 1043.
            look.glyphs[static_cast<std::size_t>(ch * GLYPH_HEIGHT + row)] = font.glyphs[ch][row];
        }
    }
    return look;
}

}  // namespace lexumo
