/*
 * Parses the bytes of a PSF font. readShape brings both header formats to one FontShape,
 * checkShape refuses what does not fit, and parseVgaFont then copies the glyphs without regard to
 * the format. The order matters: the copy does no bounds checks of its own and relies on
 * checkShape having compared the shape with the size of the data.
 */
#include "vga_font.h"

#include <cstring>

namespace lexumo {
namespace {

constexpr unsigned char PSF1_MAGIC[] = {0x36, 0x04};
constexpr unsigned char PSF2_MAGIC[] = {0x72, 0xb5, 0x4a, 0x86};
constexpr std::size_t PSF1_HEADER = 4;
constexpr std::size_t PSF2_HEADER = 32;
constexpr unsigned char PSF1_MODE_512 = 0x01;

// A font's shape as its header gives it.
struct FontShape {
    std::size_t glyphsStart;
    std::size_t glyphCount;
    std::size_t bytesPerGlyph;
    std::size_t width;
    std::size_t height;
};

// The caller makes sure that four bytes follow `at`. The highest byte is taken first, so 24 00 00
// 00 gives 0x24 = 36.
std::uint32_t littleEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

bool startsWith(std::string_view bytes, const unsigned char* magic, std::size_t length) {
    return bytes.size() >= length && std::memcmp(bytes.data(), magic, length) == 0;
}

FontError fontError(const std::string& name, const std::string& what) {
    return FontError("font " + name + ": " + what);
}

FontShape readShape(std::string_view bytes, const std::string& name) {
    if (startsWith(bytes, PSF1_MAGIC, sizeof PSF1_MAGIC)) {
        if (bytes.size() < PSF1_HEADER) {
            throw fontError(name, "cut short in its header");
        }
        const auto mode = static_cast<unsigned char>(bytes[2]);
        const auto height = static_cast<unsigned char>(bytes[3]);
        // A PSF1 row is one byte, so the height is also the number of bytes per glyph.
        return {PSF1_HEADER, (mode & PSF1_MODE_512) != 0 ? 512u : 256u, height, 8, height};
    }
    if (startsWith(bytes, PSF2_MAGIC, sizeof PSF2_MAGIC)) {
        if (bytes.size() < PSF2_HEADER) {
            throw fontError(name, "cut short in its header");
        }
        // PSF2 states where its glyphs start, at offset 8. Height comes before width in the file,
        // but after it in FontShape.
        return {littleEndian32(bytes, 8), littleEndian32(bytes, 16), littleEndian32(bytes, 20),
                littleEndian32(bytes, 28), littleEndian32(bytes, 24)};
    }
    throw fontError(name, "not a PSF font (no PSF1 or PSF2 magic number)");
}

void checkShape(const FontShape& shape, std::size_t size, const std::string& name) {
    // Widths of 1 to 7 pass too, since such a row still takes one byte.
    if (shape.width == 0 || shape.width > GLYPH_WIDTH || shape.height != GLYPH_HEIGHT) {
        throw fontError(name, "its glyphs are " + std::to_string(shape.width) + "x" +
                                  std::to_string(shape.height) + " dots; 8x16 are needed");
    }
    // The copy steps 16 bytes from glyph to glyph, so no other size can be accepted.
    if (shape.bytesPerGlyph != GLYPH_HEIGHT) {
        throw fontError(name, "its header gives " + std::to_string(shape.bytesPerGlyph) +
                                  " bytes for a glyph of 8x16 dots, which takes 16");
    }
    if (shape.glyphCount < GLYPH_COUNT) {
        throw fontError(name, "it holds " + std::to_string(shape.glyphCount) +
                                  " glyphs; 256 are needed");
    }
    // Counts only the 256 glyphs that are taken, even if the header promises more: 4 + 4096 = 4100
    // bytes for PSF1.
    const std::size_t needed = shape.glyphsStart + GLYPH_COUNT * GLYPH_HEIGHT;
    // The start is compared by itself because a huge one could wrap `needed` round to a small
    // number where std::size_t has 32 bits.
    if (shape.glyphsStart > size || size < needed) {
        throw fontError(name, "cut short: 256 glyphs need " + std::to_string(needed) +
                                  " bytes, the file holds " + std::to_string(size));
    }
}

}  // namespace

VgaFont parseVgaFont(std::string_view bytes, const std::string& name) {
    const FontShape shape = readShape(bytes, name);
    checkShape(shape, bytes.size(), name);
    VgaFont font;
    for (std::size_t ch = 0; ch < GLYPH_COUNT; ++ch) {
        for (std::size_t row = 0; row < GLYPH_HEIGHT; ++row) {
            font.glyphs[ch][row] =
                static_cast<std::uint8_t>(bytes[shape.glyphsStart + ch * GLYPH_HEIGHT + row]);
        }
    }
    return font;
}

}  // namespace lexumo
