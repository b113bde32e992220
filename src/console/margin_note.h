#pragma once

#include <vector>

#include "terminal_picture.h"

namespace lexumo {

// Cells a front end keeps beside the console's image where its margin has
// room for them, such as the share's QR code and address.
struct MarginNote {
    int rows = 0;
    int columns = 0;
    std::vector<TermCell> cells;  // row by row
};

// Puts `note` into `picture` right of `image`, two columns apart and
// centred on the image's rows; nothing when the margin is too small.
void putMarginNote(TermPicture& picture, const TermArea& image, const MarginNote& note);

}  // namespace lexumo
