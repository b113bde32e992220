// Draws one of the page's PNG icons at build time: the title's first
// letters, L E over X U, from the VGA font with the VGA palette, their dots
// doubled across as in the game's 40 columns, yellow on blue.
//   lexumo91_icon FONT.psf OUT.png SIZE framed|full
// "framed" is the icon a browser shows as it is: a green frame round the
// letters. "full" fills the whole square and keeps the letters inside the
// circle that a mask (a home screen's rounded shape) leaves whole.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/vga/text_image.h"
#include "console/vga/vga_font.h"
#include "console/vga/vga_palette.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t BLUE = 1;
constexpr std::uint8_t GREEN = 2;
constexpr std::uint8_t YELLOW = 14;
constexpr std::string_view LETTERS = "LEXU";

// The letters two by two in dots, each in a cell of nine glyph dots, as the
// VGA's text mode has them, each dot two dots wide: lit or not.
using lexumo::CELL_DOTS;

struct Dots {
    int width = 2 * 2 * CELL_DOTS;
    int height = 2 * lexumo::GLYPH_HEIGHT;
    std::vector<bool> lit;
    bool at(int x, int y) const { return lit[static_cast<std::size_t>(y * width + x)]; }
};

Dots letterDots(const lexumo::VgaFont& font) {
    Dots dots;
    dots.lit.assign(static_cast<std::size_t>(dots.width * dots.height), false);
    for (int y = 0; y < dots.height; ++y) {
        for (int x = 0; x < dots.width; ++x) {
            const int letter = (y / lexumo::GLYPH_HEIGHT) * 2 + x / (2 * CELL_DOTS);
            const unsigned char ch = static_cast<unsigned char>(LETTERS[static_cast<std::size_t>(letter)]);
            const int dot = (x / 2) % CELL_DOTS;
            dots.lit[static_cast<std::size_t>(y * dots.width + x)] =
                dot < lexumo::GLYPH_WIDTH && font.dot(ch, y % lexumo::GLYPH_HEIGHT, dot);
        }
    }
    return dots;
}

// The smallest box round the lit dots: x, y, width, height.
std::array<int, 4> inkBox(const Dots& dots) {
    int left = dots.width, top = dots.height, right = -1, bottom = -1;
    for (int y = 0; y < dots.height; ++y) {
        for (int x = 0; x < dots.width; ++x) {
            if (!dots.at(x, y)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

// The icon's colour indexes row by row: the ink as large as whole pixels
// per dot allow within `inner` of the side, centred.
Bytes drawIcon(const lexumo::VgaFont& font, int size, bool framed) {
    Bytes pixels(static_cast<std::size_t>(size * size), BLUE);
    const int frame = framed ? size * 6 / 64 : 0;
    if (framed) {
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                if (std::min({x, y, size - 1 - x, size - 1 - y}) < frame) pixels[static_cast<std::size_t>(y * size + x)] = GREEN;
            }
        }
    }
    const Dots dots = letterDots(font);
    const auto [bx, by, bw, bh] = inkBox(dots);
    // A mask keeps the circle of 80 % of the side: the box's corners inside.
    const int inner = framed ? size - 4 * frame : size * 8 * 100 / (10 * 141);
    const int scale = std::max(1, inner / std::max(bw, bh));
    const int left = (size - bw * scale) / 2, top = (size - bh * scale) / 2;
    for (int y = 0; y < bh * scale; ++y) {
        for (int x = 0; x < bw * scale; ++x) {
            if (dots.at(bx + x / scale, by + y / scale)) pixels[static_cast<std::size_t>((top + y) * size + left + x)] = YELLOW;
        }
    }
    return pixels;
}

// Deflate with the fixed codes, each byte a literal or a copy of the run
// just before it or of the row above: enough for an image of flat colours.
class BitWriter {
public:
    void bits(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) put((value >> i) & 1u);
    }
    // A Huffman code goes out from its top bit.
    void code(std::uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) put((value >> i) & 1u);
    }
    Bytes finish() {
        if (used_ > 0) out_.push_back(current_);
        return out_;
    }

private:
    void put(std::uint32_t bit) {
        current_ = static_cast<std::uint8_t>(current_ | (bit << used_));
        if (++used_ == 8) {
            out_.push_back(current_);
            current_ = 0;
            used_ = 0;
        }
    }
    Bytes out_;
    std::uint8_t current_ = 0;
    int used_ = 0;
};

void literalCode(BitWriter& out, int symbol) {
    if (symbol < 144) out.code(static_cast<std::uint32_t>(0x30 + symbol), 8);
    else if (symbol < 256) out.code(static_cast<std::uint32_t>(0x190 + symbol - 144), 9);
    else if (symbol < 280) out.code(static_cast<std::uint32_t>(symbol - 256), 7);
    else out.code(static_cast<std::uint32_t>(0xC0 + symbol - 280), 8);
}

constexpr std::array<int, 29> LENGTH_BASE{3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> LENGTH_EXTRA{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> DISTANCE_BASE{1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129,
                                            193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097,
                                            6145, 8193, 12289, 16385, 24577};

void copyCode(BitWriter& out, int length, int distance) {
    std::size_t l = LENGTH_BASE.size() - 1;
    while (LENGTH_BASE[l] > length) --l;
    literalCode(out, 257 + static_cast<int>(l));
    out.bits(static_cast<std::uint32_t>(length - LENGTH_BASE[l]), LENGTH_EXTRA[l]);
    std::size_t d = DISTANCE_BASE.size() - 1;
    while (DISTANCE_BASE[d] > distance) --d;
    out.code(static_cast<std::uint32_t>(d), 5);
    out.bits(static_cast<std::uint32_t>(distance - DISTANCE_BASE[d]), d < 4 ? 0 : static_cast<int>(d / 2 - 1));
}

int matchLength(const Bytes& data, std::size_t at, std::size_t distance) {
    if (distance > at) return 0;
    int length = 0;
    while (length < 258 && at + static_cast<std::size_t>(length) < data.size() &&
           data[at + static_cast<std::size_t>(length)] == data[at + static_cast<std::size_t>(length) - distance]) {
        ++length;
    }
    return length;
}

std::uint32_t adler32(const Bytes& data) {
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : data) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

void bigEndian(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

Bytes zlibStream(const Bytes& data, std::size_t stride) {
    BitWriter out;
    out.bits(0x78, 8);
    out.bits(0x01, 8);
    out.bits(1, 1);  // the last block
    out.bits(1, 2);  // fixed codes
    for (std::size_t at = 0; at < data.size();) {
        const int run = matchLength(data, at, 1);
        const int above = matchLength(data, at, stride);
        const int length = std::max(run, above);
        if (length >= 3) {
            copyCode(out, length, above >= run ? static_cast<int>(stride) : 1);
            at += static_cast<std::size_t>(length);
        } else {
            literalCode(out, data[at++]);
        }
    }
    literalCode(out, 256);
    Bytes stream = out.finish();
    bigEndian(stream, adler32(data));
    return stream;
}

std::uint32_t crc32(const Bytes& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void chunk(Bytes& png, std::string_view type, const Bytes& body) {
    bigEndian(png, static_cast<std::uint32_t>(body.size()));
    Bytes typed(type.begin(), type.end());
    typed.insert(typed.end(), body.begin(), body.end());
    png.insert(png.end(), typed.begin(), typed.end());
    bigEndian(png, crc32(typed));
}

// An 8-bit palette PNG of the sixteen VGA colours.
Bytes png(const Bytes& pixels, int size) {
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    bigEndian(header, static_cast<std::uint32_t>(size));
    bigEndian(header, static_cast<std::uint32_t>(size));
    header.insert(header.end(), {8, 3, 0, 0, 0});
    chunk(png, "IHDR", header);
    Bytes palette;
    for (const lexumo::Rgb& colour : lexumo::VGA_PALETTE) palette.insert(palette.end(), {colour.r, colour.g, colour.b});
    chunk(png, "PLTE", palette);
    Bytes rows;
    for (int y = 0; y < size; ++y) {
        rows.push_back(0);  // no filter
        const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y) * size;
        rows.insert(rows.end(), row, row + size);
    }
    chunk(png, "IDAT", zlibStream(rows, static_cast<std::size_t>(size) + 1));
    chunk(png, "IEND", {});
    return png;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: lexumo91_icon FONT.psf OUT.png SIZE framed|full\n";
        return 2;
    }
    const int size = std::stoi(argv[3]);
    const lexumo::VgaFont font = lexumo::parseVgaFont(readAll(argv[1]), argv[1]);
    const Bytes image = png(drawIcon(font, size, std::string_view(argv[4]) == "framed"), size);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    return out ? 0 : 1;
}
