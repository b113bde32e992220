/*
 * Compares a console screen, kept as 25 rows of code page 437 cells, with a picture a test
 * expects, either straight from memory or as a terminal shows it. A picture is painted with put or
 * read from a text file whose glyphs, colour letters and legend are joined into cells. For a
 * terminal, areaOf says where the image lies, compare checks each frame position against the
 * picture or its border, and waitForPicture repeats that on fresh frames until nothing differs.
 * Picture positions count from 1, frame positions from 0. Malformed picture files and glyphs
 * outside the code page throw, while a mismatch comes back as text or a failed assertion.
 */
#include "console/testing/picture.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "console/cp437.h"
#include "console/testing/screen_text.h"

namespace lexumo::testing {
namespace {

// The length in bytes of a UTF-8 glyph, told from its lead byte alone: 0xe2 gives 3, plain ASCII
// gives 1. The caller must stand at the start of a glyph.
std::size_t glyphLength(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4; }

// The glyphs of a picture row between its bars.
std::vector<std::string> glyphsBetweenBars(const std::string& line, const std::string& where) {
    // The size test also refuses a lone "|", whose front and back are the same bar. A bar further
    // inside the row is an ordinary glyph.
    if (line.size() < 2 || line.front() != '|' || line.back() != '|') {
        throw std::runtime_error(where + ": a row stands between bars: " + line);
    }
    std::vector<std::string> glyphs;
    for (std::size_t i = 1; i + 1 < line.size();) {
        const std::size_t length = glyphLength(static_cast<unsigned char>(line[i]));
        glyphs.push_back(line.substr(i, length));
        i += length;
    }
    return glyphs;
}

// The name must match in full, so surrounding text has to be cut off before the call.
int colourNamed(const std::string& name, const std::string& where) {
    for (int colour = 0; colour < 16; ++colour) {
        if (colourName(colour) == name) return colour;
    }
    throw std::runtime_error(where + ": no colour is called \"" + name + "\"");
}

// "blue on black, blinking"
Cell legendColours(const std::string& text, const std::string& where) {
    // For "blue on black, blinking" the split is at 4, the background starts at 8, and dropping
    // the ten characters of ", blinking" leaves "black". The character of the returned cell means
    // nothing until readPicture fills it in.
    const std::size_t on = text.find(" on ");
    if (on == std::string::npos) throw std::runtime_error(where + ": a legend says <colour> on <colour>: " + text);
    Cell colours;
    std::string background = text.substr(on + 4);
    const std::string blinking = ", blinking";
    if (background.ends_with(blinking)) {
        colours.blink = true;
        background.resize(background.size() - blinking.size());
    }
    colours.fg = static_cast<std::uint8_t>(colourNamed(text.substr(0, on), where));
    colours.bg = static_cast<std::uint8_t>(colourNamed(background, where));
    return colours;
}

// The code page 437 character of one UTF-8 glyph.
unsigned char cp437Of(std::string_view glyph) {
    const auto lead = static_cast<unsigned char>(glyph[0]);
    const std::size_t length = glyphLength(lead);
    // The mask keeps the lead byte's payload bits, and each further byte adds six. "é" is C3 A9:
    // 0xc3 & 0x1f is 3, then 3 * 64 + 0x29 is 0xe9. The glyph must not be empty; one cut short
    // ends the loop early instead of reading past its end.
    char32_t codePoint = length == 1 ? lead : lead & (0x7f >> length);
    for (std::size_t i = 1; i < length && i < glyph.size(); ++i) {
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(glyph[i]) & 0x3f);
    }
    const std::optional<unsigned char> ch = unicodeToCp437(codePoint);
    if (!ch) throw std::invalid_argument("code page 437 has no \"" + std::string(glyph) + "\"");
    return *ch;
}

std::string glyphOf(unsigned char ch) { return cp437ToUtf8(std::string(1, static_cast<char>(ch))); }

std::string describe(const Cell& cell) {
    return "\"" + glyphOf(cell.ch) + "\" " + colourName(cell.fg) + " on " +
           colourName(cell.bg) + (cell.blink ? ", blinking" : "");
}

std::string describe(const SeenCell& cell) {
    return "\"" + cell.glyph + "\" " + colourName(cell.foreground()) + " on " + colourName(cell.background());
}

// How a frame matches a picture. Blinking cells may be caught in either
// phase; `on` and `off` say which phases each was seen in.
struct Comparison {
    // At most one entry a terminal row, for the first cell that is wrong in it; empty means that
    // the frame matches.
    std::vector<std::string> differences;
    // Both are indexed by (row - 1) * width + column - 1, so at 80 columns row 2, column 1 is 80.
    // Only blinking cells that are not blank are ever marked.
    std::vector<bool> on;
    std::vector<bool> off;
};

// The blink test is one-sided: a blinking cell where none is wanted is wrong, but a wanted blink
// that the terminal does not report passes, since the program may blink by redrawing.
bool sameCell(const SeenCell& seen, const Cell& wanted) {
    // A blank's foreground cannot be seen, so only its background counts.
    if (seen.background() != wanted.bg || (seen.blink && !wanted.blink)) return false;
    if (wanted.ch == ' ') return seen.glyph == " ";
    return seen.glyph == glyphOf(wanted.ch) && seen.foreground() == wanted.fg;
}

// Goes over the whole terminal frame, not just the picture, so that stray output in the margins is
// found too.
Comparison compare(const Picture& picture, const SeenScreen& frame) {
    Comparison result;
    result.on.assign(static_cast<std::size_t>(SCREEN_ROWS * picture.width), false);
    result.off.assign(static_cast<std::size_t>(SCREEN_ROWS * picture.width), false);
    const std::optional<TermArea> area = areaOf(picture, frame.rows, frame.columns);
    if (!area) {
        result.differences.push_back("the screen does not fit the terminal");
        return result;
    }
    // Terminal columns to a console cell: a 40-column picture spread over 80 columns gives 2.
    const int scale = area->columns / picture.width;
    // The margin is blank in the border colour. Its foreground of 7 does not matter, because
    // sameCell ignores the foreground of a blank.
    const Cell margin{' ', 7, static_cast<std::uint8_t>(picture.border), false};
    for (int row = 0; row < frame.rows; ++row) {
        std::string wrong;
        for (int column = 0; column < frame.columns; ++column) {
            const SeenCell& seen = frame.at(row, column);
            const int consoleRow = row - area->top + area->firstRow;
            const int offset = column - area->left;
            // At scale 2, offset 5 is the right half of console column 3. Division rounds towards
            // zero, so offset -1 would also come out as column 1; the test of offset >= 0 below
            // keeps that left margin out.
            const int consoleColumn = offset / scale + 1;
            const bool inside = consoleRow >= 1 && consoleRow <= SCREEN_ROWS && offset >= 0 && consoleColumn <= picture.width;
            if (!inside) {
                if (!sameCell(seen, margin) && wrong.empty()) {
                    wrong = "terminal column " + std::to_string(column + 1) + " (margin): want " +
                            describe(margin) + ", see " + describe(seen);
                }
                continue;
            }
            const std::size_t index = static_cast<std::size_t>((consoleRow - 1) * picture.width + consoleColumn - 1);
            const Cell& wanted = picture.at(consoleRow, consoleColumn);
            const bool rightHalfCell = offset % scale == 1;
            Cell lit = wanted;
            if (rightHalfCell) lit.ch = rightHalf(wanted.ch);
            // A blinking cell in its off phase: a blank on the same background.
            const Cell dark{' ', wanted.fg, wanted.bg, true};
            // Taken before the dark phase is allowed for, since the phase marks below need to know
            // whether the glyph itself was seen.
            bool matches = sameCell(seen, lit);
            // A cell the terminal blinks by its own attribute shows both
            // phases at once.
            if (wanted.blink && wanted.ch != ' ' && !rightHalfCell) {
                // Left halves alone stand for the cell. A right half that is blank would look lit
                // and dark at once and prove neither phase.
                if (matches) result.on[index] = true;
                if (sameCell(seen, dark) || (matches && seen.blink)) result.off[index] = true;
            }
            // Either phase is acceptable in a single frame; whether both turned up is for
            // waitForPicture to settle over several frames.
            matches = matches || (wanted.blink && sameCell(seen, dark));
            if (!matches && wrong.empty()) {
                wrong = "column " + std::to_string(consoleColumn) + (rightHalfCell ? " (right half)" : "") +
                        ": want " + describe(wanted) + ", see " + describe(seen);
            }
        }
        if (!wrong.empty()) {
            // In the margin above or below the image this number falls outside 1 to 25, and the
            // wanted text is then left empty because the picture has no such row.
            const int consoleRow = row - area->top + area->firstRow;
            const std::string wantedText = consoleRow >= 1 && consoleRow <= SCREEN_ROWS ? rowText(picture, consoleRow) : "";
            result.differences.push_back("row " + std::to_string(consoleRow) + ", " + wrong + "\n    want |" +
                                         wantedText + "|\n    see  |" + frame.text(row) + "|");
        }
    }
    return result;
}

}  // namespace

Picture::Picture(int screenWidth, int background) {
    width = screenWidth;
    cells.fill(Cell{' ', 7, static_cast<std::uint8_t>(background % 8), false});
}

Picture& Picture::put(int row, int column, std::string_view text, int foreground, int background) {
    // Steps by bytes through the text but by one column for each glyph, so "é" takes two bytes and
    // one cell. Foreground 20 is stored as colour 4 with blinking on, and background 9 as 1. The
    // text does not wrap: the caller keeps it within the row.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = glyphLength(static_cast<unsigned char>(text[i]));
        at(row, column++) = Cell{cp437Of(text.substr(i, length)), static_cast<std::uint8_t>(foreground % 16),
                                 static_cast<std::uint8_t>(background % 8), foreground >= 16};
        i += length;
    }
    return *this;
}

// Collects the sections first and joins them only at the end, so the legend may stand before or
// after the rows that use it. Errors in a line name the file and the line's number.
Picture readPicture(const std::string& name, const Legend& recoloured) {
    const std::size_t slash = name.find('/');
    const std::string path = std::string(LEXUMO_SOURCE_DIR) + "/src/" + name.substr(0, slash) + "/tests/pictures/" +
                             name.substr(slash + 1) + ".txt";
    std::ifstream in(path);
    if (!in) throw std::runtime_error("no picture " + path);
    int width = 0;
    int border = 0;
    std::vector<std::vector<std::string>> text;
    std::vector<std::vector<std::string>> colours;
    Legend legend;
    std::string part;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        const std::string where = path + ":" + std::to_string(++number);
        // Skipped in every section, so "#" cannot serve as a legend letter.
        if (line.empty() || line.front() == '#') continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "width") {
            words >> width;
        } else if (word == "border") {
            std::string colour;
            // Takes the rest of the line, so that a colour name of more than one word stays whole.
            std::getline(words >> std::ws, colour);
            border = colourNamed(colour, where);
        } else if (word == "text" || word == "colours" || word == "legend") {
            // The section lasts until the next heading. Picture rows begin with a bar and legend
            // lines with a single letter, so neither can be mistaken for a heading.
            part = word;
        } else if (part == "text") {
            text.push_back(glyphsBetweenBars(line, where));
        } else if (part == "colours") {
            colours.push_back(glyphsBetweenBars(line, where));
        } else if (part == "legend" && line.size() > 2 && line[1] == ' ') {
            legend[line[0]] = legendColours(line.substr(2), where);
        } else {
            throw std::runtime_error(where + ": what is this? " + line);
        }
    }
    if (text.size() != SCREEN_ROWS || colours.size() != SCREEN_ROWS) {
        throw std::runtime_error(path + ": a picture has 25 rows of text and 25 of colours");
    }
    // Done after the whole file is read, so the caller's colours win over the file's; a letter
    // that the file lacks is added.
    for (const auto& [letter, colour] : recoloured) legend[letter] = colour;
    Picture picture(width, 0);
    picture.border = border;
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        const auto& glyphs = text[static_cast<std::size_t>(row - 1)];
        const auto& letters = colours[static_cast<std::size_t>(row - 1)];
        // Counts glyphs, not bytes. A file without a width line still has width 0 here, so a row
        // with anything in it is refused.
        if (glyphs.size() != static_cast<std::size_t>(width) || letters.size() != glyphs.size()) {
            throw std::runtime_error(path + ": row " + std::to_string(row) + " is not " + std::to_string(width) +
                                     " cells wide");
        }
        for (int column = 1; column <= width; ++column) {
            const std::string& letter = letters[static_cast<std::size_t>(column - 1)];
            const auto found = legend.find(letter[0]);
            if (letter.size() != 1 || found == legend.end()) {
                throw std::runtime_error(path + ": row " + std::to_string(row) + " has no legend for " + letter);
            }
            Cell& cell = picture.at(row, column);
            // The colours go in first, because this assignment replaces the whole cell, its
            // character included.
            cell = found->second;
            cell.ch = cp437Of(glyphs[static_cast<std::size_t>(column - 1)]);
        }
    }
    return picture;
}

Picture clearedPicture(int width, int foreground, int background) {
    Picture picture(width, background);
    // Only the colour is kept: foreground 20 becomes 4 and does not blink.
    for (Cell& cell : picture.cells) cell.fg = static_cast<std::uint8_t>(foreground % 16);
    return picture;
}

::testing::AssertionResult showsPicture(const Screen& screen, const Picture& picture) {
    // Comes before the cells, since both screens are read at the same columns below.
    if (screen.width != picture.width) {
        return ::testing::AssertionFailure() << "the screen is " << screen.width << " columns wide, not "
                                             << picture.width;
    }
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        for (int column = 1; column <= picture.width; ++column) {
            const Cell& cell = screen.at(row, column);
            const Cell& wanted = picture.at(row, column);
            // Uses the cells' own comparison rather than sameCell, so no allowance is made here
            // for blanks or blink phases. The first difference ends the check.
            if (cell != wanted) {
                return ::testing::AssertionFailure()
                       << "row " << row << ", column " << column << ": want " << describe(wanted) << ", see "
                       << describe(cell) << "\n    want |" << rowText(picture, row) << "|\n    see  |" << rowText(screen, row)
                       << "|";
            }
        }
    }
    if (screen.border != picture.border) {
        return ::testing::AssertionFailure() << "the border is " << colourName(screen.border) << ", not "
                                             << colourName(picture.border);
    }
    return ::testing::AssertionSuccess();
}

std::string repeated(std::string_view piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

std::optional<TermArea> areaOf(const Picture& picture, int rows, int columns) {
    // The image may be placed by the cursor, so a picture without one passes row 1, column 1 and
    // says that it is not shown.
    const Position cursor = picture.cursor.value_or(Position{1, 1});
    return imageArea(View{picture, cursor.row, cursor.column, picture.cursor.has_value()}, rows, columns);
}

const SeenCell& consoleCell(const SeenScreen& frame, int width, int row, int column) {
    // Throws std::bad_optional_access when the image does not fit the frame.
    const TermArea area = areaOf(Picture(width, 0), frame.rows, frame.columns).value();
    // Gives the left half of a widened cell: with 40 columns spread over 80, column 3 lies 4
    // terminal columns right of the image's edge.
    return frame.at(area.top + row - area.firstRow, area.left + (column - 1) * (area.columns / width));
}

std::string waitForPicture(const WatchedScreen& watched,
                           const std::function<std::optional<Picture>(const SeenScreen&)>& expected,
                           Milliseconds limit, bool blinkPhases, Milliseconds interval) {
    std::string report = "no frame";
    // These outlive the single look at the screen: a blinking cell is lit in one frame and dark in
    // another, so the sightings have to add up over the whole wait.
    std::vector<bool> on;
    std::vector<bool> off;
    const bool matched = waitUntil(
        [&] {
            const SeenScreen seen = watched.screen();
            // Asked again for every frame, so the expected picture may depend on what the frame
            // shows.
            const std::optional<Picture> wanted = expected(seen);
            if (!wanted) {
                report = "not yet:\n" + screenText(seen);
                return false;
            }
            const Picture& picture = *wanted;
            const Comparison comparison = compare(picture, seen);
            if (!comparison.differences.empty()) {
                report.clear();
                // Six rows of differences at most, so that a wholly different screen does not
                // flood the report.
                for (std::size_t i = 0; i < comparison.differences.size() && i < 6; ++i) {
                    report += comparison.differences[i] + "\n";
                }
                return false;
            }
            // Asked only once the cells match; an empty answer means that nothing else is wrong.
            if (const std::string other = watched.otherProblem(picture, seen); !other.empty()) {
                report = other;
                return false;
            }
            if (!blinkPhases) return true;
            // Resizing keeps the marks made so far. Only frames that matched in full get here, so
            // a half-drawn screen adds no sightings.
            on.resize(comparison.on.size(), false);
            off.resize(comparison.off.size(), false);
            report = "blinking cells not seen in both phases:";
            bool all = true;
            for (int row = 1; row <= SCREEN_ROWS; ++row) {
                for (int column = 1; column <= picture.width; ++column) {
                    const auto i = static_cast<std::size_t>((row - 1) * picture.width + column - 1);
                    on[i] = on[i] || comparison.on[i];
                    off[i] = off[i] || comparison.off[i];
                    const Cell& cell = picture.at(row, column);
                    // Blinking blanks are passed over: they look the same in both phases, and
                    // compare never marks them.
                    if (cell.blink && cell.ch != ' ' && !(on[i] && off[i])) {
                        all = false;
                        report += " (" + std::to_string(row) + "," + std::to_string(column) + ")";
                    }
                }
            }
            return all;
        },
        limit, interval);
    return matched ? "" : report;
}

std::string waitForPicture(const WatchedScreen& watched, const Picture& picture, Milliseconds limit,
                           bool blinkPhases, Milliseconds interval) {
    // The picture is captured by reference, which holds because the wait is over before this call
    // returns.
    return waitForPicture(
        watched, [&](const SeenScreen&) { return std::optional<Picture>(picture); }, limit, blinkPhases, interval);
}

}  // namespace lexumo::testing
