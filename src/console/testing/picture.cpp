#include "console/testing/picture.h"

namespace lexumo::testing {
namespace {

// What fills the right half of a doubled cell.
std::string rightHalf(const std::string& glyph) {
    if (glyph == "░" || glyph == "▒" || glyph == "▓" || glyph == "█") return glyph;
    if (glyph == "═" || glyph == "╔" || glyph == "╚") return "═";
    return " ";
}

std::string describe(const SeenCell& cell) {
    return "\"" + cell.glyph + "\" " + colourName(cell.foreground()) + " on " + colourName(cell.background());
}

std::string describe(const Shown& cell) {
    return "\"" + cell.glyph + "\" " + colourName(cell.fg) + " on " + colourName(cell.bg) +
           (cell.blink ? ", blinking" : "");
}

// How a frame matches a picture. Blinking cells may be caught in either
// phase; `on` and `off` say which phases each was seen in.
struct Comparison {
    std::vector<std::string> differences;
    std::vector<bool> on;
    std::vector<bool> off;
};

bool sameCell(const SeenCell& seen, const Shown& wanted) {
    // A blank's foreground cannot be seen, so only its background counts.
    if (seen.background() != wanted.bg || (seen.blink && !wanted.blink)) return false;
    if (wanted.glyph == " ") return seen.glyph == " ";
    return seen.glyph == wanted.glyph && seen.foreground() == wanted.fg;
}

Comparison compare(const Picture& picture, const SeenScreen& frame) {
    Comparison result;
    result.on.assign(picture.cells.size(), false);
    result.off.assign(picture.cells.size(), false);
    const Layout layout = layoutOf(picture.width, frame.rows, frame.columns);
    if (!layout.fits) {
        result.differences.push_back("the screen does not fit the terminal");
        return result;
    }
    const Shown margin{" ", 7, picture.border, false};
    for (int row = 0; row < frame.rows; ++row) {
        std::string wrong;
        for (int column = 0; column < frame.columns; ++column) {
            const SeenCell& seen = frame.at(row, column);
            const int consoleRow = row - layout.top + 1;
            const int offset = column - layout.left;
            const int consoleColumn = offset / layout.scale + 1;
            const bool inside = consoleRow >= 1 && consoleRow <= 25 && offset >= 0 && consoleColumn <= picture.width;
            if (!inside) {
                if (!sameCell(seen, margin) && wrong.empty()) {
                    wrong = "terminal column " + std::to_string(column + 1) + " (margin): want " +
                            describe(margin) + ", see " + describe(seen);
                }
                continue;
            }
            const std::size_t index = static_cast<std::size_t>((consoleRow - 1) * picture.width + consoleColumn - 1);
            const Shown& wanted = picture.cells[index];
            const bool rightHalfCell = offset % layout.scale == 1;
            Shown lit = wanted;
            if (rightHalfCell) lit.glyph = rightHalf(wanted.glyph);
            const Shown dark{" ", wanted.fg, wanted.bg, true};
            bool matches = sameCell(seen, lit);
            // A cell the terminal blinks by its own attribute shows both
            // phases at once.
            if (wanted.blink && wanted.glyph != " " && !rightHalfCell) {
                if (matches) result.on[index] = true;
                if (sameCell(seen, dark) || (matches && seen.blink)) result.off[index] = true;
            }
            matches = matches || (wanted.blink && sameCell(seen, dark));
            if (!matches && wrong.empty()) {
                wrong = "column " + std::to_string(consoleColumn) + (rightHalfCell ? " (right half)" : "") +
                        ": want " + describe(wanted) + ", see " + describe(seen);
            }
        }
        if (!wrong.empty()) {
            const int consoleRow = row - layout.top + 1;
            std::string wantedText;
            if (consoleRow >= 1 && consoleRow <= 25) {
                for (int column = 1; column <= picture.width; ++column) wantedText += picture.at(consoleRow, column).glyph;
            }
            result.differences.push_back("row " + std::to_string(consoleRow) + ", " + wrong + "\n    want |" +
                                         wantedText + "|\n    see  |" + frame.text(row) + "|");
        }
    }
    return result;
}

std::string cursorProblem(const Picture& picture, const TmuxSession& session, const SeenScreen& frame) {
    const std::optional<std::pair<int, int>> cursor = session.cursor();
    const Layout layout = layoutOf(picture.width, frame.rows, frame.columns);
    std::optional<std::pair<int, int>> wanted;
    if (picture.cursor) {
        wanted = std::pair{layout.top + picture.cursor->row - 1,
                           layout.left + (picture.cursor->column - 1) * layout.scale};
    }
    if (cursor == wanted) return "";
    auto text = [](const std::optional<std::pair<int, int>>& at) {
        return at ? "terminal row " + std::to_string(at->first + 1) + ", column " + std::to_string(at->second + 1)
                  : std::string("hidden");
    };
    return "cursor: want " + text(wanted) + ", see " + text(cursor);
}

}  // namespace

Picture::Picture(int screenWidth, int background)
    : width(screenWidth), cells(static_cast<std::size_t>(25 * screenWidth), Shown{" ", 7, background % 8, false}) {}

Picture& Picture::put(int row, int column, std::string_view text, int foreground, int background) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
        at(row, column++) = Shown{std::string(text.substr(i, length)), foreground % 16, background % 8,
                                  foreground >= 16};
        i += length;
    }
    return *this;
}

std::string repeated(std::string_view piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

Layout layoutOf(int width, int rows, int columns) {
    const int scale = width == 40 && rows >= 25 && columns >= 80 ? 2 : 1;
    return {width, scale, (rows - 25) / 2, (columns - width * scale) / 2, rows >= 25 && columns >= width * scale};
}

const SeenCell& consoleCell(const SeenScreen& frame, int width, int row, int column) {
    const Layout layout = layoutOf(width, frame.rows, frame.columns);
    return frame.at(layout.top + row - 1, layout.left + (column - 1) * layout.scale);
}

std::string screenText(const SeenScreen& frame) {
    std::string text;
    for (int row = 0; row < frame.rows; ++row) text += "    |" + frame.text(row) + "|\n";
    return text;
}

std::string waitForPicture(const TmuxSession& session,
                           const std::function<std::optional<Picture>(const SeenScreen&)>& expected,
                           Milliseconds limit, bool blinkPhases, Milliseconds interval) {
    std::string report = "no frame";
    std::vector<bool> on;
    std::vector<bool> off;
    const bool matched = waitUntil(
        [&] {
            const SeenScreen seen = session.screen();
            const std::optional<Picture> wanted = expected(seen);
            if (!wanted) {
                report = "not yet:\n" + screenText(seen);
                return false;
            }
            const Picture& picture = *wanted;
            const Comparison comparison = compare(picture, seen);
            if (!comparison.differences.empty()) {
                report.clear();
                for (std::size_t i = 0; i < comparison.differences.size() && i < 6; ++i) {
                    report += comparison.differences[i] + "\n";
                }
                return false;
            }
            if (const std::string cursor = cursorProblem(picture, session, seen); !cursor.empty()) {
                report = cursor;
                return false;
            }
            if (!blinkPhases) return true;
            on.resize(comparison.on.size(), false);
            off.resize(comparison.off.size(), false);
            report = "blinking cells not seen in both phases:";
            bool all = true;
            for (std::size_t i = 0; i < picture.cells.size(); ++i) {
                on[i] = on[i] || comparison.on[i];
                off[i] = off[i] || comparison.off[i];
                const Shown& cell = picture.cells[i];
                if (cell.blink && cell.glyph != " " && !(on[i] && off[i])) {
                    all = false;
                    report += " (" + std::to_string(i / static_cast<std::size_t>(picture.width) + 1) + "," +
                              std::to_string(i % static_cast<std::size_t>(picture.width) + 1) + ")";
                }
            }
            return all;
        },
        limit, interval);
    return matched ? "" : report;
}

}  // namespace lexumo::testing
