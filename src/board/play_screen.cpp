/*
 * Paints the round's screen at fixed rows and columns through the console: lettered grid, score
 * panel and clock frame. The full drawing clears first, then runs the three parts in turn. Each
 * write starts with its own cursor move, while colours stay in force until the next change, so a
 * part that sets none, like the grid, takes its caller's. The grid can also be drawn alone at
 * another row.
 */
#include "board/play_screen.h"

namespace lexumo {

namespace {

constexpr int BOARD_COLUMN = 2;
constexpr int BOX_STEP = 6;           // columns from one box's shade to the next
// The closing shade behind four boxes: 2 + 6 * 4 = 26.
constexpr int GRID_RIGHT_COLUMN = 26;
constexpr int PANEL_COLUMN = 27;
constexpr int PLAYER_COLUMN = 28;
constexpr int FRAME_LEFT_COLUMN = 5;
constexpr int FRAME_RIGHT_COLUMN = 36;
constexpr int BAR_COLUMN = 6;

// A double-line frame piece: the corners around twelve glyphs of `middle`.
std::string framePiece(char left, const std::string& middle, char right) {
    return left + middle + right;
}

// Cells `first` to `first + 3` in the middle row of their boxes.
void drawLetterRow(Console& console, const Board& board, const BlockArt& art, int row,
                   int first) {
    // `first` counts from 1 and cellText from 0, so first = 9 reads indexes 8 to 11. The absolute
    // cursor move for each box keeps a two-column "Qu" from shifting the boxes after it.
    for (int i = 0; i < 4; ++i) {
        console.moveCursor(row, BOARD_COLUMN + BOX_STEP * i);
        console.putText(art.CELL_LEAD);
        console.putText(board.cellText[first - 1 + i]);
    }
    console.moveCursor(row, GRID_RIGHT_COLUMN);
    console.putLine(art.SHADE);
}

void drawGridLine(Console& console, int row, const std::string& piece) {
    console.moveCursor(row, BOARD_COLUMN);
    console.putLine(piece);
}

}  // namespace

void drawPlayScreen(Console& console, const Board& board, const PlayerRoster& roster,
                    const BlockArt& art) {
    console.clearScreen();
    console.markStep(ScreenKind::Round);
    console.setColors(0, 2);
    // From row 2 the grid ends on row 18, just above the clock frame's first row, 19.
    drawBoard(console, board, art, 2);
    drawScorePanel(console, roster);
    drawClockFrame(console, art);
}

// Four bands of rule, spacer, letters, spacer, closed by a last rule: 17 rows.
void drawBoard(Console& console, const Board& board, const BlockArt& art, int topRow) {
    // With topRow 2 the rules fall on rows 2, 6, 10, 14 and 18 and the letters on 4, 8, 12 and 16.
    for (int band = 0; band < 4; ++band) {
        const int row = topRow + 4 * band;
        drawGridLine(console, row, art.GRID_RULE);
        drawGridLine(console, row + 1, art.GRID_SPACER);
        drawLetterRow(console, board, art, row + 2, 1 + 4 * band);
        drawGridLine(console, row + 3, art.GRID_SPACER);
    }
    drawGridLine(console, topRow + 16, art.GRID_RULE);
}

void drawScorePanel(Console& console, const PlayerRoster& roster) {
    const std::string doubleRule(12, '\xCD');
    console.setColors(10, 2);
    console.moveCursor(2, PANEL_COLUMN);
    console.putLine(framePiece('\xC9', doubleRule, '\xBB'));
    console.moveCursor(3, PANEL_COLUMN);
    console.putLine(framePiece('\xBA', " SCOREBOARD ", '\xBA'));
    console.moveCursor(4, PANEL_COLUMN);
    console.putLine(framePiece('\xC8', doubleRule, '\xBC'));
    // Slots count from 1. Player 1 is on row 6 and player 7 on row 18, the last one above the
    // clock frame.
    for (int i = 1; i <= roster.count; ++i) {
        console.moveCursor(4 + 2 * i, PLAYER_COLUMN);
        console.putText(roster.slot(i).initials);
        console.putText(" =");
        // The number brings its own sign column, hence no blank after the equals sign: 120 shows
        // as "ABC = 120", -3 as "JKL =-3".
        console.putNumber(roster.slot(i).total, true);
    }
}

void drawClockFrame(Console& console, const BlockArt& art) {
    console.setColors(14, 0);
    console.moveCursor(19, FRAME_LEFT_COLUMN);
    console.putLine(art.STAR_RULE_32);
    for (int row = 20; row <= 22; ++row) {
        console.moveCursor(row, FRAME_LEFT_COLUMN);
        console.putLine("*");
        console.moveCursor(row, FRAME_RIGHT_COLUMN);
        console.putLine("*");
    }
    console.setColors(15, 6);
    console.moveCursor(20, BAR_COLUMN);
    console.putLine(".........1.........2.........3");
    // Thirty blanks fill columns 6 to 35, between the side stars. onClockTick puts its stars on
    // this same row 21, so the two must move together.
    console.moveCursor(21, BAR_COLUMN);
    console.setColors(13, 13);
    console.putLine(std::string(30, ' '));
    console.setColors(0, 11);
    console.moveCursor(22, 18);
    console.putLine("TIMER");
    console.moveCursor(23, FRAME_LEFT_COLUMN);
    console.setColors(14, 0);
    console.putLine(art.STAR_RULE_32);
}

}  // namespace lexumo
