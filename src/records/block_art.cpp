/*
 * Builds the strings the screens draw with, filling a caller's BlockArt in place. Full-length
 * rules and the comb are made first, and shorter pieces are then cut from their ends by head and
 * tail, so the order of assignments matters.
 */
#include "records/block_art.h"

namespace lexumo {

namespace {

constexpr char SHADE_GLYPH = '\xB1';  // code page 437 medium shade

std::string repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

std::string head(const std::string& text, std::size_t length) {
    return text.substr(0, length);
}

// `length` must not exceed the text's size, or the unsigned subtraction wraps and substr throws.
std::string tail(const std::string& text, std::size_t length) {
    return text.substr(text.size() - length);
}

}  // namespace

// The two masters come first; every other piece is cut from them, so a
// change of design is made in one place.
void buildBlockArt(BlockArt& art) {
    art.SHADE_RULE_28 = std::string(28, SHADE_GLYPH);
    art.STAR_RULE_18 = std::string(18, '*');
    art.STAR_RULE_32 = std::string(32, '*');
    art.SHADE_RULE_24 = head(art.SHADE_RULE_28, 24);
    art.SHADE_RULE_20 = head(art.SHADE_RULE_28, 20);
    art.SHADE_RULE_16 = head(art.SHADE_RULE_28, 16);
    art.SHADE_RULE_12 = head(art.SHADE_RULE_28, 12);
    art.SHADE = std::string(1, SHADE_GLYPH);
    // One glyph and four blank-glyph pairs make 1 + 4 * 2 = 9 characters.
    art.SHADE_COMB_9 = art.SHADE + repeated(" " + art.SHADE, 4);
    art.GRID_RULE = head(art.SHADE_RULE_28, 25);
    art.CELL_LEAD = art.SHADE + "  ";
    // 1 + 4 * 6 = 25 characters, the same width as GRID_RULE.
    art.GRID_SPACER = art.SHADE + repeated("     " + art.SHADE, 4);
    art.COMB_HEAD_2 = head(art.SHADE_COMB_9, 2);
    art.COMB_HEAD_4 = head(art.SHADE_COMB_9, 4);
    art.COMB_TAIL_4 = tail(art.SHADE_COMB_9, 4);
    art.COMB_HEAD_5 = head(art.SHADE_COMB_9, 5);
    art.COMB_HEAD_6 = head(art.SHADE_COMB_9, 6);
    art.COMB_TAIL_6 = tail(art.SHADE_COMB_9, 6);
    art.COMB_HEAD_7 = head(art.SHADE_COMB_9, 7);
    art.COMB_TAIL_7 = tail(art.SHADE_COMB_9, 7);
}

}  // namespace lexumo
