#pragma once

#include <string>
#include <string_view>

namespace lexumo {

// What taking one item from an entered line gives.
enum class ItemResult { Ok, Redo, Overflow };

// Takes one text item from `line` (quotes, commas, blanks and tabs as line
// entry reads them). Redo when anything but blanks follows the item.
ItemResult readTextItem(std::string_view line, std::string& item);

// Takes one number item: optional sign, digits, a point, an exponent with E
// or D. An empty line gives 0. Overflow when it exceeds single precision.
ItemResult readNumberItem(std::string_view line, float& value);

}  // namespace lexumo
