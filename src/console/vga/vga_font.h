#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lexumo {

constexpr int GLYPH_COUNT = 256;
constexpr int GLYPH_WIDTH = 8;
constexpr int GLYPH_HEIGHT = 16;

// The font the window draws with: a glyph for every code page 437
// character, 8 dots wide and 16 rows tall.
struct VgaFont {
    // One byte per glyph row, top row first; bit 7 is the leftmost dot.
    std::array<std::array<std::uint8_t, GLYPH_HEIGHT>, GLYPH_COUNT> glyphs{};

    bool dot(unsigned char ch, int row, int column) const {
        return (glyphs[ch][static_cast<std::size_t>(row)] & (0x80 >> column)) != 0;
    }
};

// A font file that cannot be used; the message names the file and what is
// wrong with it.
struct FontError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The console font of Debian's console-data: the 256 VGA glyphs in code page
// order.
constexpr std::string_view DEFAULT_FONT_PATH = "/usr/share/consolefonts/default8x16.psf.gz";

// Reads a PSF1 or PSF2 font of at least 256 glyphs of 8 x 16 dots, gzip
// compressed or not; its first 256 glyphs are taken in code page order.
// Throws FontError.
VgaFont loadVgaFont(const std::string& path);

// The same for the font's bytes as read; `name` is the file's name for the
// messages.
VgaFont parseVgaFont(std::string_view bytes, const std::string& name);

}  // namespace lexumo
