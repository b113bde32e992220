/*
 * Feeds the font reader with fonts built in memory, whose glyph bytes follow from the glyph's
 * number, so that a misplaced byte shows at once. The parser is tested first on plain byte
 * strings, both good and bad, then loadVgaFont on plain, gzip and cut files in a scratch
 * directory. The last test reads the default font twice, through loadVgaFont and through its own
 * unicode table, and checks that the glyph order agrees with cp437ToUnicode.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <string>

#include "console/cp437.h"
#include "console/testing/scratch_directory.h"
#include "console/vga/vga_font.h"

namespace lexumo {
namespace {

// A PSF1 font of `glyphs` glyphs of `height` rows; glyph n's rows are all n.
std::string psf1(int glyphs, int height) {
    // Two magic bytes, the mode byte, whose bit 0 stands for 512 glyphs, and the height. With 256
    // glyphs of 16 rows the file takes 4 + 4096 = 4100 bytes.
    std::string bytes = {'\x36', '\x04', static_cast<char>(glyphs > 256 ? 1 : 0), static_cast<char>(height)};
    for (int ch = 0; ch < glyphs; ++ch) bytes.append(static_cast<std::size_t>(height), static_cast<char>(ch));
    return bytes;
}

// Low byte first, the order in which PSF2 stores its header fields.
void put32(std::string& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A PSF2 font whose glyph n's rows are all 255 - n, with a header longer
// than the plain one.
std::string psf2(std::uint32_t glyphs, std::uint32_t width, std::uint32_t height) {
    std::string bytes = "\x72\xb5\x4a\x86";
    // A row is padded to whole bytes: 8 dots take one, 9 take two.
    const std::uint32_t rowBytes = (width + 7) / 8;
    // In order: version, header size, flags, glyph count, bytes per glyph, height, width. Magic
    // and fields make 32 bytes, and the four of padding bring the header to the 36 it states, so a
    // parser that assumed 32 would read every glyph shifted.
    for (std::uint32_t field : {0u, 36u, 0u, glyphs, rowBytes * height, height, width}) put32(bytes, field);
    bytes += "pad.";
    for (std::uint32_t ch = 0; ch < glyphs; ++ch) {
        bytes.append(rowBytes * height, static_cast<char>(255 - ch % 256));
    }
    return bytes;
}

TEST(VgaFont, ReadsTheGlyphsOfPsf1AndPsf2) {
    // Both fonts hold more than the 256 glyphs that are taken; the surplus must not disturb the
    // first ones.
    const VgaFont one = parseVgaFont(psf1(512, 16), "one");
    const VgaFont two = parseVgaFont(psf2(300, 8, 16), "two");
    for (int ch = 0; ch < GLYPH_COUNT; ++ch) {
        for (int row = 0; row < GLYPH_HEIGHT; ++row) {
            ASSERT_EQ(one.glyphs[ch][row], ch);
            ASSERT_EQ(two.glyphs[ch][row], 255 - ch);
        }
    }
    // Glyph 0x80 has only bit 7 set, the leftmost dot, and glyph 0x01 only bit 0, the dot in
    // column 7.
    EXPECT_TRUE(one.dot(0x80, 5, 0));
    EXPECT_FALSE(one.dot(0x80, 5, 1));
    EXPECT_TRUE(one.dot(0x01, 5, 7));
}

TEST(VgaFont, RefusesWhatIsNoUsableFont) {
    // Some inputs have two faults, and the message tells which check comes first: the 14-row font
    // is also shorter than 4100 bytes, yet its shape is reported. The cut at 4131 is one byte
    // short of 36 + 4096.
    const struct {
        std::string bytes;
        std::string message;
    } cases[] = {
        {"", "font f: not a PSF font (no PSF1 or PSF2 magic number)"},
        {"hello, world", "font f: not a PSF font (no PSF1 or PSF2 magic number)"},
        {"\x36\x04\x00", "font f: cut short in its header"},
        {psf2(256, 8, 16).substr(0, 20), "font f: cut short in its header"},
        {psf1(256, 16).substr(0, 1000), "font f: cut short: 256 glyphs need 4100 bytes, the file holds 1000"},
        {psf2(256, 8, 16).substr(0, 4131), "font f: cut short: 256 glyphs need 4132 bytes, the file holds 4131"},
        {psf1(256, 14), "font f: its glyphs are 8x14 dots; 8x16 are needed"},
        {psf2(256, 9, 16), "font f: its glyphs are 9x16 dots; 8x16 are needed"},
        {psf2(128, 8, 16), "font f: it holds 128 glyphs; 256 are needed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            parseVgaFont(c.bytes, "f");
            ADD_FAILURE() << "accepted";
        } catch (const FontError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

std::string gzipped(const std::string& bytes) {
    // The extra 32 bytes leave room for the gzip wrapper, which is larger than the zlib one, so
    // that a single deflate call with Z_FINISH can finish.
    uLongf size = compressBound(static_cast<uLong>(bytes.size())) + 32;
    std::string out(size, '\0');
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);  // 31: a gzip wrapper
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(size);
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// GoogleTest makes a new fixture for each test, so each has a scratch directory object of its own.
class VgaFontFile : public ::testing::Test {
protected:
    testing::ScratchDirectory scratch;
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = (scratch.path() / name).string();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Gives the error's message, or "accepted" if the font loads, so that a test can compare
    // either outcome as text.
    std::string refusal(const std::string& path) {
        try {
            loadVgaFont(path);
        } catch (const FontError& error) {
            return error.what();
        }
        return "accepted";
    }
};

TEST_F(VgaFontFile, ReadsPlainAndGzipFiles) {
    const std::string font = psf1(256, 16);
    EXPECT_EQ(loadVgaFont(write("plain.psf", font)).glyphs[65][3], 65);
    EXPECT_EQ(loadVgaFont(write("packed.psf.gz", gzipped(font))).glyphs[200][15], 200);
}

TEST_F(VgaFontFile, RefusesAMissingFileAndOneCutShort) {
    const std::string missing = (scratch.path() / "none.psf").string();
    EXPECT_EQ(refusal(missing), "font " + missing + ": No such file or directory");
    const std::string packed = gzipped(psf1(256, 16));
    const std::string cut = write("cut.psf.gz", packed.substr(0, packed.size() / 2));
    // Only the start is compared, since the text in the parentheses comes from zlib.
    EXPECT_EQ(refusal(cut).rfind("font " + cut + ": compressed data is damaged (", 0), 0) << refusal(cut);
    // A plain file has no checksum or end mark for zlib to miss, so here the parser finds the cut.
    const std::string plainCut = write("cut.psf", psf1(256, 16).substr(0, 2000));
    EXPECT_EQ(refusal(plainCut), "font " + plainCut + ": cut short: 256 glyphs need 4100 bytes, the file holds 2000");
}

// The unicode table of a PSF1 font: for each glyph, the code points it
// shows, each list ended by 0xFFFF.
std::vector<std::vector<char32_t>> psf1UnicodeTable(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    std::string bytes;
    char buffer[4096];
    for (int n; (n = gzread(file, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
    gzclose(file);
    std::vector<std::vector<char32_t>> table(1);
    // The table follows the 4-byte header and 256 glyphs of 16 bytes, at 4100. It starts with one
    // open list and each 0xFFFF opens another, so the loop stops at 257 lists, after the 256th end
    // mark.
    for (std::size_t at = 4 + 256 * 16; at + 1 < bytes.size() && table.size() <= 256; at += 2) {
        const auto unit = static_cast<char32_t>(static_cast<unsigned char>(bytes[at]) |
                                                static_cast<unsigned char>(bytes[at + 1]) << 8);
        if (unit == 0xffff) {
            table.emplace_back();
        } else {
            table.back().push_back(unit);
        }
    }
    return table;
}

// The default font holds the code page's glyphs in its order: its own
// table of code points says so for every glyph (glyph 0 is a blank).
TEST(DefaultVgaFont, HoldsCodePage437InOrder) {
    const std::string path(DEFAULT_FONT_PATH);
    const VgaFont font = loadVgaFont(path);
    const auto table = psf1UnicodeTable(path);
    // Fatal, because the loop below indexes the table up to 255.
    ASSERT_GE(table.size(), 256u);
    for (int ch = 1; ch < 256; ++ch) {
        const auto& shown = table[static_cast<std::size_t>(ch)];
        // A glyph may list several code points; it is enough that the code page's one is among
        // them.
        EXPECT_NE(std::find(shown.begin(), shown.end(), cp437ToUnicode(static_cast<unsigned char>(ch))), shown.end())
            << "glyph " << ch;
    }
    for (int row = 0; row < GLYPH_HEIGHT; ++row) EXPECT_EQ(font.glyphs[0][row], 0);
    EXPECT_EQ(font.glyphs[219][8], 0xff);  // the full block
}

}  // namespace
}  // namespace lexumo
