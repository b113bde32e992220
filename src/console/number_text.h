#pragma once

#include <string>

namespace lexumo {

// The console number format: a sign position (blank or "-"), then up to
// seven significant digits in fixed or exponent form.
std::string numberText(float value);

}  // namespace lexumo
