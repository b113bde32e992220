/*
 * Places notes filled with one mark beside an image in a blank picture, then reads cells back to
 * see where putMarginNote drew, or that it drew nothing.
 */
#include <gtest/gtest.h>

#include "console/margin_note.h"

namespace lexumo {
namespace {

TermPicture blankPicture(int rows, int columns) {
    // Both tests rely on a default TermCell holding a space.
    return {rows, columns, std::vector<TermCell>(static_cast<std::size_t>(rows * columns)), {}};
}

MarginNote noteOf(int rows, int columns) {
    return {rows, columns, std::vector<TermCell>(static_cast<std::size_t>(rows * columns), TermCell{'#', 15, 0})};
}

TEST(MarginNote, StandsRightOfTheImageCentredOnItsRows) {
    TermPicture picture = blankPicture(25, 100);
    const TermArea image{0, 5, 25, 80};
    putMarginNote(picture, image, noteOf(5, 13));
    EXPECT_EQ(picture.at(10, 87).ch, '#');   // top left: rows (25 - 5) / 2, columns 85 + 2
    EXPECT_EQ(picture.at(14, 99).ch, '#');   // bottom right, the terminal's last column
    EXPECT_EQ(picture.at(9, 87).ch, ' ');
    EXPECT_EQ(picture.at(10, 86).ch, ' ');
}

TEST(MarginNote, LeftOutWhereTheMarginIsTooSmall) {
    TermPicture picture = blankPicture(25, 100);
    // Columns 85 to 99 leave 15; the gap of 2 plus 14 needs 16.
    putMarginNote(picture, TermArea{0, 5, 25, 80}, noteOf(5, 14));
    // Narrow enough, but one row taller than the picture's 25.
    putMarginNote(picture, TermArea{0, 5, 25, 80}, noteOf(26, 2));
    for (const TermCell& cell : picture.cells) {
        ASSERT_EQ(cell.ch, ' ');
    }
}

}  // namespace
}  // namespace lexumo
