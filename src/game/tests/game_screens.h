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

// ---------------------------------------------------------------------------
// Title.

inline Picture titleScreen() { return readPicture("screens/title"); }

// ---------------------------------------------------------------------------
// Registration: everything on green, white text.

inline Picture countScreen() { return readPicture("players/count"); }

// The count screen once a count is chosen, before the first prompt.
inline Picture initialsScreen() { return readPicture("players/initials"); }

// Player `player`'s prompt on `row`, the entry's echo after it, the
// cursor behind the echo.
inline void putInitialsPrompt(Picture& p, int row, int player, std::string_view entry) {
    p.put(row, 7, " INITIALS OF PLAYER # " + std::to_string(player) + " ? ", 15, 2);
    p.put(row, 33, entry, 15, 2);
    p.cursor = Position{row, 33 + static_cast<int>(entry.size())};
}

// A refused entry: "Redo from start" on `row`, the prompt again on the row
// below, the cursor behind it.
inline void putRedo(Picture& p, int row, std::string_view prompt, int fg, int bg) {
    p.put(row, 1, "Redo from start", fg, bg);
    p.put(row + 1, 1, prompt, fg, bg);
    p.cursor = Position{row + 1, 1 + static_cast<int>(prompt.size())};
}

// ---------------------------------------------------------------------------
// Get ready.

// Over the screen the caller cleared in `background`.
inline Picture getReadyScreen(int background) {
    Picture p = readPicture("screens/get_ready", {{'.', Cell{' ', 7, static_cast<std::uint8_t>(background % 8), false}}});
    const std::pair<int, std::string_view> contacts[] = {
        {16, CONTACT_NAME_LINE}, {17, CONTACT_STREET_LINE}, {18, CONTACT_TOWN_LINE}, {20, CONTACT_MAIL_LINE}};
    for (const auto& [row, line] : contacts) p.put(row, 11, line, 14, 0);
    return p;
}

// ---------------------------------------------------------------------------
// The board.

// The sixteen faces shown, cell 1 to 16 row by row; "" where unreadable.
using BoardLetters = std::array<std::string, 16>;

inline int letterRow(int topRow, int cell) { return topRow + 2 + 4 * (cell / 4); }
inline int letterColumn(int cell) { return 5 + 6 * (cell % 4); }

// The letters into the grid whose first row is `topRow`.
inline void putLetters(Picture& p, int topRow, const BoardLetters& letters, int fg, int bg) {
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
        std::string face = consoleCell(frame, NARROW_COLUMNS, row, column).glyph;
        if (face == "Q" && consoleCell(frame, NARROW_COLUMNS, row, column + 1).glyph == "u") face = "Qu";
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
    static const Picture empty = readPicture("board/play");
    Picture p = empty;
    putLetters(p, 2, letters, 0, 2);
    for (std::size_t i = 0; i < standings.size(); ++i) {
        p.put(6 + 2 * static_cast<int>(i), 28, standings[i].initials + " =" + standings[i].total + " ", 10, 2);
    }
    for (int n = 1; n <= stars; ++n) p.put(21, 36 - n, "*", 14, 0);
    return p;
}

// The stars the clock bar of `frame` holds.
inline int starsIn(const SeenScreen& frame) {
    int stars = 0;
    for (int column = 6; column <= 35; ++column) stars += consoleCell(frame, NARROW_COLUMNS, 21, column).glyph == "*";
    return stars;
}

// ---------------------------------------------------------------------------
// Time's up and the last board.

inline Picture timeUpScreen() { return readPicture("clock/time_up"); }

inline Picture lastBoardScreen(const BoardLetters& letters) {
    Picture p = readPicture("clock/last_board");
    putLetters(p, 1, letters, 15, 2);
    return p;
}

// ---------------------------------------------------------------------------
// Scoring.

inline Picture rulesScreen() { return readPicture("players/rules"); }

// Player `player`'s entry line with what was typed, the cursor behind it.
inline void putScoreLine(Picture& p, int player, const std::string& initials, const std::string& entry) {
    const int row = 15 + player;
    p.put(row, 24, "WHAT IS ", 15, 12);
    p.put(row, 32, initials, 10, 4);
    p.put(row, 35, "'s SCORE THIS ROUND ? " + entry, 15, 12);
    p.cursor = Position{row, 57 + static_cast<int>(entry.size())};
}

inline Picture totalsScreen(const std::vector<Standing>& standings) {
    Picture p = readPicture("players/totals");
    for (std::size_t i = 0; i < standings.size(); ++i) {
        p.put(6 + static_cast<int>(i), 15, standings[i].initials + " =" + standings[i].total + " ", 7, 0);
    }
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
