#include "screens/title_screen.h"

#include <array>
#include <string_view>
#include <variant>
#include <vector>

namespace lexumo {

namespace {

constexpr int FRAME_COLUMN = 7;
constexpr int FRAME_TOP_ROW = 2;
constexpr int UPPER_LAST_ROW = 11;
constexpr int LOWER_FIRST_ROW = 14;
constexpr int FRAME_BOTTOM_ROW = 22;

// A piece of a frame row: a string of the block art, or a run of blanks.
using Piece = std::variant<std::string BlockArt::*, int>;
using FrameRow = std::vector<Piece>;

// Rows 2 to 11, outermost frame first. Below the title the frame mirrors
// them: row 14 is row 10 again, and so on down to row 22, which is row 2.
const std::array<FrameRow, UPPER_LAST_ROW - FRAME_TOP_ROW + 1> UPPER_ROWS = {{
    {&BlockArt::SHADE_RULE_28},
    {&BlockArt::SHADE, 26, &BlockArt::SHADE},
    {&BlockArt::COMB_HEAD_2, &BlockArt::SHADE_RULE_24, 1, &BlockArt::SHADE},
    {&BlockArt::COMB_HEAD_2, &BlockArt::SHADE, 22, &BlockArt::COMB_HEAD_2, &BlockArt::SHADE},
    {&BlockArt::COMB_HEAD_4, &BlockArt::SHADE_RULE_20, &BlockArt::COMB_TAIL_4},
    {&BlockArt::COMB_HEAD_5, 18, &BlockArt::COMB_HEAD_5},
    {&BlockArt::COMB_HEAD_6, &BlockArt::SHADE_RULE_16, &BlockArt::COMB_TAIL_6},
    {&BlockArt::COMB_HEAD_7, 14, &BlockArt::COMB_TAIL_7},
    {&BlockArt::COMB_HEAD_7, 1, &BlockArt::SHADE_RULE_12, 1, &BlockArt::COMB_HEAD_7},
    {&BlockArt::SHADE_COMB_9, 10, &BlockArt::SHADE_COMB_9},
}};

const FrameRow& frameRow(int row) {
    const int mirrored = row < LOWER_FIRST_ROW ? row : FRAME_TOP_ROW + FRAME_BOTTOM_ROW - row;
    return UPPER_ROWS[static_cast<std::size_t>(mirrored - FRAME_TOP_ROW)];
}

void writePiece(Console& console, const BlockArt& art, const Piece& piece) {
    if (const auto* field = std::get_if<std::string BlockArt::*>(&piece)) {
        console.putText(art.**field);
    } else {
        console.putSpaces(std::get<int>(piece));
    }
}

// Every row of the table ends with a string of the art, written as a line.
void writeFrameRow(Console& console, const BlockArt& art, int row) {
    const FrameRow& pieces = frameRow(row);
    console.moveCursor(row, FRAME_COLUMN);
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        writePiece(console, art, pieces[i]);
    }
    console.putLine(art.*std::get<std::string BlockArt::*>(pieces.back()));
}

// A title line between two combs; the lower frame follows in yellow.
void writeTitleRow(Console& console, const BlockArt& art, int row, std::string_view text) {
    console.setColors(20);
    console.moveCursor(row, FRAME_COLUMN);
    console.putText(art.SHADE_COMB_9);
    console.setColors(15);
    console.putText(text);
    console.setColors(20);
    console.putLine(art.SHADE_COMB_9);
    console.setColors(30);
}

}  // namespace

// The number dropped before the frame is part of the sequence that decides
// every board.
int showTitleScreen(Console& console, const BlockArt& art) {
    console.clearScreen();
    console.markStep(ScreenKind::Title);
    console.setColors(17, 0);
    console.nextRandom();
    for (int row = FRAME_TOP_ROW; row <= UPPER_LAST_ROW; ++row) {
        writeFrameRow(console, art, row);
    }
    writeTitleRow(console, art, 12, "  LEXUMO  ");
    writeTitleRow(console, art, 13, "    91    ");
    for (int row = LOWER_FIRST_ROW; row <= FRAME_BOTTOM_ROW; ++row) {
        writeFrameRow(console, art, row);
    }
    console.moveCursor(15, 20);
    console.setColors(10, 0);
    console.putLine("by");
    console.moveCursor(17, 18);
    console.putLine("Zelmot");
    console.moveCursor(24, 7);
    console.setColors(31, 0);
    console.putText(TITLE_PROMPT);
    const std::string key = waitKey(console, 24, 29);
    return static_cast<unsigned char>(key.front());
}

}  // namespace lexumo
