#pragma once

// The game's screens as the players should see them, cell by cell, and the
// board read back from a frame.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "contact_lines.h"
#include "game_terminal.h"

namespace lexumo::acceptance {

const std::string SHADE = "▒";

// ---------------------------------------------------------------------------
// Title.

// Five nested frames of shade glyphs, the outermost rows 2-22 by columns
// 7-34, each the next one two rows and two columns further in.
inline bool onTitleFrame(int row, int column) {
    for (int k = 0; k < 5; ++k) {
        const int top = 2 + 2 * k, bottom = 22 - 2 * k, left = 7 + 2 * k, right = 34 - 2 * k;
        const bool across = (row == top || row == bottom) && column >= left && column <= right;
        const bool down = (column == left || column == right) && row >= top && row <= bottom;
        if (across || down) return true;
    }
    return false;
}

inline Picture titleScreen() {
    Picture p(40, 0);
    for (int row = 2; row <= 22; ++row) {
        for (int column = 7; column <= 34; ++column) {
            const int colour = row <= 11 ? 17 : row <= 13 ? 20 : 30;
            p.put(row, column, onTitleFrame(row, column) ? SHADE : " ", colour, 0);
        }
    }
    p.put(12, 16, "  LEXUMO  ", 15, 0);
    p.put(13, 16, "    91    ", 15, 0);
    p.put(15, 20, "by", 10, 0);
    p.put(17, 18, "Zelmot", 10, 0);
    p.put(24, 7, "PRESS ANY KEY TO START GAME", 31, 0);
    return p;
}

// ---------------------------------------------------------------------------
// Registration: everything on green, white text.

inline Picture countScreen() {
    Picture p(40, 2);
    p.put(1, 9, " MAXIMUM OF 7 PLAYERS ", 30, 9);
    p.put(2, 5, " HOW MANY PEOPLE ARE PLAYING ", 15, 2);
    return p;
}

// The count screen once a count is chosen, before the first prompt.
inline Picture initialsScreen() {
    Picture p = countScreen();
    p.put(3, 10, " 3 INITIALS PER NAME ", 30, 5);
    return p;
}

// Player `player`'s prompt on `row`, the entry's echo after it, the
// cursor behind the echo.
inline void putInitialsPrompt(Picture& p, int row, int player, std::string_view entry) {
    p.put(row, 7, " INITIALS OF PLAYER # " + std::to_string(player) + " ? ", 15, 2);
    p.put(row, 33, entry, 15, 2);
    p.cursor = Position{row, 33 + static_cast<int>(entry.size())};
}

// ---------------------------------------------------------------------------
// Get ready.

inline Picture getReadyScreen(int background) {
    Picture p(40, background);
    p.put(6, 14, "...GET READY...", 26, 1);
    const std::string_view notice[11] = {std::string_view("                      "),
                                         "   ANY CONTRIBUTION   ",
                                         "       WILL BE        ",
                                         "     APPRECIATED      ",
                                         "         ---          ",
                                         CONTACT_NAME_LINE,
                                         CONTACT_STREET_LINE,
                                         CONTACT_TOWN_LINE,
                                         "         ---          ",
                                         CONTACT_MAIL_LINE,
                                         "                      "};
    for (int line = 0; line < 11; ++line) p.put(11 + line, 11, notice[line], 14, 0);
    return p;
}

// ---------------------------------------------------------------------------
// The board.

// The sixteen faces shown, cell 1 to 16 row by row; "" where unreadable.
using BoardLetters = std::array<std::string, 16>;

inline int letterRow(int topRow, int cell) { return topRow + 2 + 4 * (cell / 4); }
inline int letterColumn(int cell) { return 5 + 6 * (cell % 4); }

// The grid of shade glyphs with its letters, first row at `topRow`.
inline void putBoard(Picture& p, int topRow, const BoardLetters& letters, int fg, int bg) {
    for (int line = 0; line <= 16; ++line) {
        const int row = topRow + line;
        if (line % 4 == 0) {
            p.put(row, 2, repeated(SHADE, 25), fg, bg);
            continue;
        }
        for (int column = 2; column <= 26; ++column) {
            p.put(row, column, (column - 2) % 6 == 0 ? SHADE : " ", fg, bg);
        }
    }
    for (int cell = 0; cell < 16; ++cell) {
        p.put(letterRow(topRow, cell), letterColumn(cell), letters[static_cast<std::size_t>(cell)], fg, bg);
    }
}

// The dice of the game: a board lays each of them once, one face up.
constexpr std::array<std::array<std::string_view, 6>, 16> DICE{{
    {"P", "H", "N", "S", "I", "E"}, {"L", "R", "W", "G", "U", "I"}, {"A", "I", "O", "A", "C", "T"},
    {"J", "A", "B", "O", "Qu", "M"}, {"P", "D", "C", "M", "A", "E"}, {"O", "D", "U", "N", "K", "T"},
    {"X", "F", "B", "R", "I", "O"}, {"W", "N", "S", "D", "O", "E"}, {"S", "R", "C", "L", "A", "E"},
    {"E", "S", "U", "T", "L", "P"}, {"O", "H", "A", "S", "R", "M"}, {"L", "U", "K", "E", "Y", "G"},
    {"V", "G", "T", "N", "E", "I"}, {"T", "B", "Y", "L", "A", "I"}, {"F", "E", "H", "I", "E", "Y"},
    {"A", "D", "E", "N", "V", "Z"},
}};

inline bool dieShows(std::size_t die, const std::string& face) {
    for (std::string_view f : DICE[die]) {
        if (f == face) return true;
    }
    return false;
}

// Whether the sixteen faces can come from the sixteen dice, each die once:
// a matching of cells to dice, grown one augmenting path at a time.
inline bool fromDistinctDice(const BoardLetters& letters) {
    std::array<int, 16> cellOfDie;
    cellOfDie.fill(-1);
    std::function<bool(int, std::array<bool, 16>&)> place = [&](int cell, std::array<bool, 16>& tried) {
        for (std::size_t die = 0; die < 16; ++die) {
            if (tried[die] || !dieShows(die, letters[static_cast<std::size_t>(cell)])) continue;
            tried[die] = true;
            if (cellOfDie[die] < 0 || place(cellOfDie[die], tried)) {
                cellOfDie[die] = cell;
                return true;
            }
        }
        return false;
    };
    for (int cell = 0; cell < 16; ++cell) {
        std::array<bool, 16> tried{};
        if (!place(cell, tried)) return false;
    }
    return true;
}

// The faces as `frame` shows them on a board whose first row is `topRow`.
inline BoardLetters readBoard(const SeenScreen& frame, int topRow) {
    BoardLetters letters;
    for (int cell = 0; cell < 16; ++cell) {
        const int row = letterRow(topRow, cell);
        const int column = letterColumn(cell);
        std::string face = consoleCell(frame, 40, row, column).glyph;
        if (face == "Q" && consoleCell(frame, 40, row, column + 1).glyph == "u") face = "Qu";
        letters[static_cast<std::size_t>(cell)] = face;
    }
    return letters;
}

inline std::string boardText(const BoardLetters& letters) {
    std::string text;
    for (std::size_t cell = 0; cell < 16; ++cell) text += letters[cell] + (cell % 4 == 3 ? "/" : " ");
    return text;
}

// ---------------------------------------------------------------------------
// Play screen.

// A player's line as the game shows it: the initials and the total's text
// with its sign position ("X  ", " 2.5").
struct Standing {
    std::string initials;
    std::string total;
};

inline Picture playScreen(const BoardLetters& letters, const std::vector<Standing>& standings, int stars) {
    Picture p(40, 2);
    putBoard(p, 2, letters, 0, 2);
    p.put(2, 27, "╔" + repeated("═", 12) + "╗", 10, 2);
    p.put(3, 27, "║ SCOREBOARD ║", 10, 2);
    p.put(4, 27, "╚" + repeated("═", 12) + "╝", 10, 2);
    for (std::size_t i = 0; i < standings.size(); ++i) {
        p.put(6 + 2 * static_cast<int>(i), 28, standings[i].initials + " =" + standings[i].total + " ", 10, 2);
    }
    p.put(19, 5, repeated("*", 32), 14, 0);
    for (int row = 20; row <= 22; ++row) {
        p.put(row, 5, "*", 14, 0);
        p.put(row, 36, "*", 14, 0);
    }
    p.put(20, 6, ".........1.........2.........3", 15, 6);
    p.put(21, 6, std::string(30, ' '), 13, 13);
    p.put(22, 18, "TIMER", 0, 11);
    p.put(23, 5, repeated("*", 32), 14, 0);
    for (int n = 1; n <= stars; ++n) p.put(21, 36 - n, "*", 14, 0);
    return p;
}

// The stars the clock bar of `frame` holds.
inline int starsIn(const SeenScreen& frame) {
    int stars = 0;
    for (int column = 6; column <= 35; ++column) stars += consoleCell(frame, 40, 21, column).glyph == "*";
    return stars;
}

// ---------------------------------------------------------------------------
// Time's up and the last board.

inline Picture timeUpScreen() {
    Picture p(40, 0);
    p.border = 10;
    p.put(12, 16, "TIME'S UP", 16, 7);
    p.put(14, 5, "PRESS ANY KEY TO SEE LAST BOARD", 1, 2);
    return p;
}

inline Picture lastBoardScreen(const BoardLetters& letters) {
    Picture p(40, 2);
    p.border = 3;
    putBoard(p, 1, letters, 15, 2);
    p.put(20, 7, "PRESS ANY KEY TO ENTER SCORES", 27, 8);
    return p;
}

// ---------------------------------------------------------------------------
// Scoring.

inline Picture rulesScreen() {
    Picture p(80, 0);
    p.put(1, 1, "REMEMBER:", 14, 8);
    p.put(3, 1, "IF TWO OR MORE PLAYERS HAVE THE SAME WORD, THAT WORD IS VOIDED AND SCORES ZERO", 14, 8);
    const std::string_view lengths[7] = {"3 LETTER WORDS =  1 POINTS EACH", "4 LETTER WORDS =  2 POINTS EACH",
                                         "5 LETTER WORDS =  4 POINTS EACH", "6 LETTER WORDS =  8 POINTS EACH",
                                         "7 LETTER WORDS = 16 POINTS EACH", "8 LETTER WORDS = 32 POINTS EACH",
                                         "9 LETTER WORDS =100 POINTS EACH"};
    for (int i = 0; i < 7; ++i) p.put(5 + i, 25, lengths[i], 14, 8);
    p.put(13, 22, "EVERY LETTER OVER 9 = 100 POINTS EACH", 14, 8);
    return p;
}

// Player `player`'s entry line with what was typed, the cursor behind it.
inline void putScoreLine(Picture& p, int player, const std::string& initials, const std::string& entry) {
    const int row = 15 + player;
    p.put(row, 24, "WHAT IS ", 15, 12);
    p.put(row, 32, initials, 10, 4);
    p.put(row, 35, "'s SCORE THIS ROUND ? " + entry, 15, 12);
    p.cursor = Position{row, 57 + static_cast<int>(entry.size())};
}

inline Picture totalsScreen(const std::vector<Standing>& standings) {
    Picture p(40, 0);
    p.put(1, 11, repeated("*", 18), 7, 0);
    p.put(2, 11, "*  TOTAL SCORES  *", 7, 0);
    p.put(3, 11, repeated("*", 18), 7, 0);
    for (std::size_t i = 0; i < standings.size(); ++i) {
        p.put(6 + static_cast<int>(i), 15, standings[i].initials + " =" + standings[i].total + " ", 7, 0);
    }
    p.put(21, 11, "PRESS 'Q' TO QUIT", 7, 0);
    p.put(23, 11, "ANY OTHER TO PLAY", 7, 0);
    return p;
}

// ---------------------------------------------------------------------------
// Texts to recognise a screen by in the pane's plain text, where a
// 40-column screen shows every character followed by its right half.

inline std::string doubled(std::string_view text) {
    std::string wide;
    for (char c : text) {
        wide += c;
        wide += ' ';
    }
    return wide;
}

}  // namespace lexumo::acceptance
