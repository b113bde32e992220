#pragma once

#include <string>

#include "console/screen.h"
#include "console/terminal_picture.h"
#include "console/testing/capture.h"

namespace lexumo::testing {

// The tests' one way of turning a screen into text: UTF-8, so that it reads
// as the players see it.

// Row `row` of the console's screen, counted from 1: `screen.width` cells.
std::string rowText(const Screen& screen, int row);
// Row `row` of the terminal's picture, counted from 0: all its columns.
std::string rowText(const TermPicture& picture, int row);

// Every row between bars, one a line, for a search or a failure's message.
std::string screenText(const Screen& screen);
std::string screenText(const TermPicture& picture);
std::string screenText(const SeenScreen& frame);

}  // namespace lexumo::testing
