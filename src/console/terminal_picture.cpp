/*
 * Turns a console screen into the grid of cells a terminal should show. imageArea first decides
 * where the image goes and whether an outer row must be dropped. composePicture then either fills
 * the margin and has composeImage write the rows and the cursor's place, or puts a centred notice
 * when there is no area. composeRow and placeImageCursor work out the column scale from the area's
 * width, so an area must come from a screen of the same width as the view they are given.
 */
#include "terminal_picture.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace lexumo {
namespace {

// Arms of the box glyphs 179-218 as up, down, left, right digits.
constexpr std::array<std::string_view, 40> BOX_ARMS{
    "1100", "1110", "1120", "2210", "0210", "0120", "2220", "2200",  // 179-186
    "0220", "2020", "2010", "1020", "0110", "1001", "1011", "0111",  // 187-194
    "1101", "0011", "1111", "1102", "2201", "2002", "0202", "2022",  // 195-202
    "0222", "2202", "0022", "2222", "1022", "2011", "0122", "0211",  // 203-210
    "2001", "1002", "0102", "0201", "2211", "1122", "1010", "0101",  // 211-218
};

constexpr unsigned char FIRST_BOX = 179;
constexpr unsigned char LAST_BOX = 218;

// Text longer than the row loses its end. Only the glyphs are set, so the cells keep the colours
// they already had. 30 characters on 60 columns start at column 15.
void putText(TermPicture& picture, int row, std::string_view text) {
    const int length = std::min(static_cast<int>(text.size()), picture.columns);
    const int left = (picture.columns - length) / 2;
    for (int i = 0; i < length; ++i) {
        picture.at(row, left + i).ch = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
    }
}

// `text` in lines of at most `width` characters, broken at blanks; a word
// longer than a line is cut. An empty text is one empty line.
std::vector<std::string> wrapped(std::string_view text, int width) {
    // At least 1: with a room of 0 the cutting loop below would remove nothing and never end.
    const auto room = static_cast<std::size_t>(std::max(1, width));
    std::vector<std::string> lines{""};
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        std::string_view word = text.substr(at, end - at);
        at = end + 1;
        std::string& line = lines.back();
        // The 1 is the joining blank. At width 20, "LEXUMO 91 needs a" (17) plus "larger" would
        // take 24, so "larger" opens a new line.
        if (!line.empty() && line.size() + 1 + word.size() <= room) {
            line += ' ';
            line += word;
            continue;
        }
        // Adding a line may move the strings, so `line` must not be used from here on.
        if (!line.empty()) lines.emplace_back();
        // At width 5 "characters." becomes "chara", "cters" and ".". A word that fits exactly is
        // not cut, so no empty line follows it.
        for (; word.size() > room; word.remove_prefix(room)) {
            lines.back() = word.substr(0, room);
            lines.emplace_back();
        }
        lines.back() = word;
    }
    return lines;
}

// The notice that stands in for a screen that does not fit: the size it
// needs, what the players can do, and that the game goes on taking keys.
// It wraps to a terminal narrower than its lines.
void putSizeNotice(TermPicture& picture, const View& view) {
    // One row fewer is enough when row 25 or row 1 could be left out, the same test imageArea
    // makes on a terminal one row short.
    const bool outerRowFree = rowShowsNothing(view, SCREEN_ROWS) || rowShowsNothing(view, 1);
    const int rows = outerRowFree ? SCREEN_ROWS - 1 : SCREEN_ROWS;
    const std::string paragraphs[] = {"LEXUMO 91 needs a larger window:",
                                      "at least " + std::to_string(view.screen.width) + " x " +
                                          std::to_string(rows) + " characters.",
                                      "",
                                      "Enlarge it to see this screen;",
                                      "what you type meanwhile is kept."};
    std::vector<std::string> lines;
    for (const std::string& paragraph : paragraphs) {
        const std::vector<std::string> more = wrapped(paragraph, picture.columns);
        lines.insert(lines.end(), more.begin(), more.end());
    }
    const int count = static_cast<int>(lines.size());
    // A notice taller than the terminal starts at the top and loses its last lines.
    const int top = std::max(0, (picture.rows - count) / 2);
    for (int i = 0; i < count && top + i < picture.rows; ++i) {
        putText(picture, top + i, lines[static_cast<std::size_t>(i)]);
    }
}

bool isBlank(unsigned char ch) {
    return ch == ' ' || ch == 0 || ch == 255;
}

}  // namespace

int cellScale(int width, int rows, int columns) {
    return width == NARROW_COLUMNS && rows >= SCREEN_ROWS - 1 && columns >= WIDE_COLUMNS ? 2 : 1;
}

// The range check keeps the table index valid. Glyph 201 reads entry 22, "0202": double arms down
// and right.
BoxArms boxArms(unsigned char ch) {
    if (ch < FIRST_BOX || ch > LAST_BOX) {
        return {};
    }
    const std::string_view arms = BOX_ARMS[ch - FIRST_BOX];
    return {arms[0] - '0', arms[1] - '0', arms[2] - '0', arms[3] - '0'};
}

unsigned char rightHalf(unsigned char ch) {
    switch (ch) {
    case 176: case 177: case 178:  // shades
    case 219: case 220: case 223:  // full, lower and upper blocks
        return ch;
    default:
        break;
    }
    // Only the right arm counts: 199 has a single one and gives 196, while 186 has none and gives
    // a blank.
    const int right = boxArms(ch).right;
    return right == 2 ? 205 : right == 1 ? 196 : ' ';
}

bool rowShowsNothing(const View& view, int row) {
    const Screen& screen = view.screen;
    if (view.cursorVisible && view.cursorRow == row) {
        return false;
    }
    // Foreground colours are ignored, as blanks do not show them. A blinking glyph counts in its
    // off phase too, so blinking does not change the layout.
    const std::uint8_t background = screen.at(row, 1).bg;
    for (int column = 1; column <= screen.width; ++column) {
        const Cell& cell = screen.at(row, column);
        if (!isBlank(cell.ch) || cell.bg != background) {
            return false;
        }
    }
    return true;
}

std::optional<TermArea> imageArea(const View& view, int rows, int columns) {
    const int width = view.screen.width;
    const int scaled = width * cellScale(width, rows, columns);
    if (rows < SCREEN_ROWS - 1 || columns < scaled) {
        return std::nullopt;
    }
    const int left = (columns - scaled) / 2;
    // From here down the terminal is exactly one row short. Row 25 is tried before row 1, and
    // leaving out row 1 makes console row 2 the top one.
    if (rows >= SCREEN_ROWS) {
        return TermArea{(rows - SCREEN_ROWS) / 2, left, SCREEN_ROWS, scaled};
    }
    if (rowShowsNothing(view, SCREEN_ROWS)) {
        return TermArea{0, left, SCREEN_ROWS - 1, scaled, 1};
    }
    if (rowShowsNothing(view, 1)) {
        return TermArea{0, left, SCREEN_ROWS - 1, scaled, 2};
    }
    return std::nullopt;
}

TermPicture composePicture(const View& view, int rows, int columns, bool blinkOn) {
    TermPicture picture{rows, columns, std::vector<TermCell>(static_cast<std::size_t>(rows * columns)), {}};
    const Screen& screen = view.screen;
    const std::optional<TermArea> area = imageArea(view, rows, columns);
    if (!area) {
        putSizeNotice(picture, view);
        return picture;
    }
    const auto border = static_cast<std::uint8_t>(screen.border);
    // Must come before the image, which overwrites its own part of this fill.
    std::fill(picture.cells.begin(), picture.cells.end(), TermCell{' ', border, border});
    composeImage(view, blinkOn, *area, picture);
    return picture;
}

void composeImage(const View& view, bool blinkOn, const TermArea& area, TermPicture& picture) {
    for (int row = area.firstRow; row < area.firstRow + area.rows; ++row) {
        composeRow(view, blinkOn, area, row, picture);
    }
    placeImageCursor(view, area, picture);
}

void composeRow(const View& view, bool blinkOn, const TermArea& area, int row, TermPicture& picture) {
    const Screen& screen = view.screen;
    const int scale = area.columns / screen.width;
    const int y = area.top + row - area.firstRow;
    for (int column = 1; column <= screen.width; ++column) {
        const Cell& cell = screen.at(row, column);
        // The blank is chosen before the right half is derived, so both halves of a doubled cell
        // vanish together while the background stays.
        const unsigned char ch = cell.blink && !blinkOn ? ' ' : cell.ch;
        const int x = area.left + (column - 1) * scale;
        picture.at(y, x) = {ch, cell.fg, cell.bg};
        if (scale == 2) {
            picture.at(y, x + 1) = {rightHalf(ch), cell.fg, cell.bg};
        }
    }
}

void placeImageCursor(const View& view, const TermArea& area, TermPicture& picture) {
    const int lastRow = area.firstRow + area.rows - 1;
    const int scale = area.columns / view.screen.width;
    // Cleared first, so a picture used again does not keep an old place when the cursor's row is
    // left out.
    picture.cursor.reset();
    picture.cursorShown = false;
    if (view.cursorRow >= area.firstRow && view.cursorRow <= lastRow) {
        const int column = std::clamp(view.cursorColumn, 1, view.screen.width);
        // On 120 x 40 a doubled 40-column screen has top 7 and left 20, so a cursor at row 20,
        // column 10 lands on 26, 38.
        picture.cursor = TermPosition{area.top + view.cursorRow - area.firstRow, area.left + (column - 1) * scale};
        picture.cursorShown = view.cursorVisible;
    }
}

}  // namespace lexumo
