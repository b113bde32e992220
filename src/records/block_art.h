#pragma once

#include <string>

namespace lexumo {

// The fixed strings of glyph 177, blanks and asterisks the screens draw with.
struct BlockArt {
    std::string SHADE_RULE_28;
    std::string STAR_RULE_18;
    std::string STAR_RULE_32;
    std::string SHADE_RULE_24;
    std::string SHADE_RULE_20;
    std::string SHADE_RULE_16;
    std::string SHADE_RULE_12;
    std::string SHADE;
    std::string SHADE_COMB_9;
    std::string GRID_RULE;
    std::string CELL_LEAD;
    std::string GRID_SPACER;
    std::string COMB_HEAD_2;
    std::string COMB_HEAD_4;
    std::string COMB_TAIL_4;
    std::string COMB_HEAD_5;
    std::string COMB_HEAD_6;
    std::string COMB_TAIL_6;
    std::string COMB_HEAD_7;
    std::string COMB_TAIL_7;
};

// Fills every string of the art from its two masters; draws nothing.
void buildBlockArt(BlockArt& art);

}  // namespace lexumo
