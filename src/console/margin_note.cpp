/*
 * Copies a note's cells beside the console image, either the whole note or none of it.
 */
#include "margin_note.h"

namespace lexumo {

void putMarginNote(TermPicture& picture, const TermArea& image, const MarginNote& note) {
    const int left = image.left + image.columns + 2;
    if (note.rows == 0 || note.rows > image.rows || left + note.columns > picture.columns) {
        return;
    }
    // An odd spare row goes below: 25 image rows and 10 note rows leave 7 above.
    const int top = image.top + (image.rows - note.rows) / 2;
    for (int row = 0; row < note.rows; ++row) {
        for (int column = 0; column < note.columns; ++column) {
            picture.at(top + row, left + column) = note.cells[static_cast<std::size_t>(row * note.columns + column)];
        }
    }
}

}  // namespace lexumo
