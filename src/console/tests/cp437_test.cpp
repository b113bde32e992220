/*
 * Checks the conversions between CP437 bytes, Unicode code points and UTF-8, by fixed samples and
 * by a round trip through the upper half of the code page.
 */
#include <gtest/gtest.h>

#include <set>

#include "console/cp437.h"

namespace lexumo {
namespace {

TEST(Cp437, GlyphsTheGameDraws) {
    EXPECT_EQ(cp437ToUtf8("\xB1\xBA\xBB\xBC\xC8\xC9\xCD"), "▒║╗╝╚╔═");
    EXPECT_EQ(cp437ToUtf8("\xB0\xB2\xDB\xFE\x7F\x01\x03"), "░▓█■⌂☺♥");
    EXPECT_EQ(cp437ToUtf8("\x81\x9C\xE1\xFF"), "ü£ß\u00A0");
}

TEST(Cp437, UpperHalfIsDistinctAndMapsBack) {
    std::set<char32_t> seen;
    for (int ch = 128; ch < 256; ++ch) {
        char32_t codePoint = cp437ToUnicode(static_cast<unsigned char>(ch));
        // Below 0xA0 lie ASCII and the control characters, which no upper-half byte may turn into.
        EXPECT_GE(codePoint, 0xA0u) << ch;
        EXPECT_TRUE(seen.insert(codePoint).second) << ch;
        EXPECT_EQ(unicodeToCp437(codePoint), ch) << ch;
    }
}

TEST(Cp437, TypedTextGivesPrintableCharactersOnly) {
    for (char32_t c = 32; c < 127; ++c) {
        EXPECT_EQ(unicodeToCp437(c), c);
    }
    // The smiley and the house do have CP437 glyphs, but at 1 and 127, which are control codes
    // when typed.
    for (char32_t c : {U'\0', U'\a', U'\r', U'\x1B', U'\x7F', U'\u263A', U'\u2302', U'€', U'\U0001F600'}) {
        EXPECT_FALSE(unicodeToCp437(c).has_value()) << static_cast<unsigned>(c);
    }
}

TEST(Cp437, Utf8EncodingLengths) {
    std::string out;
    for (char32_t c : {U'A', U'\u00E9', U'\u2592', U'\U0001F600'}) {
        appendUtf8(out, c);
    }
    EXPECT_EQ(out, "A\xC3\xA9\xE2\x96\x92\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace lexumo
