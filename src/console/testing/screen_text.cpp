/*
 * Turns a console screen, a terminal picture or a captured frame into text that tests can search
 * or print. Each screenText overload supplies its own way to read a row, and one shared helper
 * adds the bars and line ends.
 */
#include "console/testing/screen_text.h"

#include "console/cp437.h"

namespace lexumo::testing {
namespace {

// Both ends are included, so a picture of no rows, asked for as 0 to -1, gives an empty string.
std::string framed(int first, int last, const auto& rowOf) {
    std::string text;
    for (int row = first; row <= last; ++row) text += "    |" + rowOf(row) + "|\n";
    return text;
}

}  // namespace

std::string rowText(const Screen& screen, int row) {
    std::string text;
    for (int column = 1; column <= screen.width; ++column) appendUtf8(text, cp437ToUnicode(screen.at(row, column).ch));
    return text;
}

std::string rowText(const TermPicture& picture, int row) {
    std::string text;
    for (int column = 0; column < picture.columns; ++column) {
        appendUtf8(text, cp437ToUnicode(picture.at(row, column).ch));
    }
    return text;
}

std::string screenText(const Screen& screen) {
    return framed(1, SCREEN_ROWS, [&](int row) { return rowText(screen, row); });
}

std::string screenText(const TermPicture& picture) {
    return framed(0, picture.rows - 1, [&](int row) { return rowText(picture, row); });
}

std::string screenText(const SeenScreen& frame) {
    return framed(0, frame.rows - 1, [&](int row) { return frame.text(row); });
}

}  // namespace lexumo::testing
