#pragma once

#include <string>

#include "console/screen.h"

namespace lexumo::testing {

// `length` cells of `row` from `column` as their code page 437 bytes.
std::string cellsText(const Screen& screen, int row, int column, int length);

// The visible row, `screen.width` cells.
std::string rowText(const Screen& screen, int row);

}  // namespace lexumo::testing
