/*
 * Fills one BlockArt with buildBlockArt and compares its strings with patterns written out by hand
 * or repeated by times. art translates a pattern into real glyphs, so the expected values do not
 * come from the cutting code under test.
 */
#include <gtest/gtest.h>

#include <string>

#include "records/block_art.h"

namespace lexumo {
namespace {

// "S" for the shade glyph 177, "b" for a blank, anything else as it is.
std::string art(const std::string& pattern) {
    std::string text;
    for (char ch : pattern) text += ch == 'S' ? '\xB1' : ch == 'b' ? ' ' : ch;
    return text;
}

std::string times(int n, const std::string& piece) {
    std::string text;
    for (int i = 0; i < n; ++i) text += piece;
    return text;
}

TEST(BlockArt, EveryStringHoldsItsPattern) {
    struct Case {
        const char* name;
        // A pointer to member lets one loop reach a different string of the same object for each
        // case.
        std::string BlockArt::*field;
        std::string pattern;
    };
    // The comb reads the same from both ends, so its 7-character head and tail are equal, while
    // those of 4 and 6 differ.
    const Case cases[] = {
        {"SHADE_RULE_28", &BlockArt::SHADE_RULE_28, times(28, "S")},
        {"STAR_RULE_18", &BlockArt::STAR_RULE_18, times(18, "*")},
        {"STAR_RULE_32", &BlockArt::STAR_RULE_32, times(32, "*")},
        {"SHADE_RULE_24", &BlockArt::SHADE_RULE_24, times(24, "S")},
        {"SHADE_RULE_20", &BlockArt::SHADE_RULE_20, times(20, "S")},
        {"SHADE_RULE_16", &BlockArt::SHADE_RULE_16, times(16, "S")},
        {"SHADE_RULE_12", &BlockArt::SHADE_RULE_12, times(12, "S")},
        {"SHADE", &BlockArt::SHADE, "S"},
        {"SHADE_COMB_9", &BlockArt::SHADE_COMB_9, "SbSbSbSbS"},
        {"GRID_RULE", &BlockArt::GRID_RULE, times(25, "S")},
        {"CELL_LEAD", &BlockArt::CELL_LEAD, "Sbb"},
        {"GRID_SPACER", &BlockArt::GRID_SPACER, "SbbbbbSbbbbbSbbbbbSbbbbbS"},
        {"COMB_HEAD_2", &BlockArt::COMB_HEAD_2, "Sb"},
        {"COMB_HEAD_4", &BlockArt::COMB_HEAD_4, "SbSb"},
        {"COMB_TAIL_4", &BlockArt::COMB_TAIL_4, "bSbS"},
        {"COMB_HEAD_5", &BlockArt::COMB_HEAD_5, "SbSbS"},
        {"COMB_HEAD_6", &BlockArt::COMB_HEAD_6, "SbSbSb"},
        {"COMB_TAIL_6", &BlockArt::COMB_TAIL_6, "bSbSbS"},
        {"COMB_HEAD_7", &BlockArt::COMB_HEAD_7, "SbSbSbS"},
        {"COMB_TAIL_7", &BlockArt::COMB_TAIL_7, "SbSbSbS"},
    };
    BlockArt built;
    buildBlockArt(built);
    for (const Case& c : cases) {
        // The name is added to a failure, as the strings alone would not say which piece is wrong.
        EXPECT_EQ(built.*c.field, art(c.pattern)) << c.name;
    }
}

}  // namespace
}  // namespace lexumo
