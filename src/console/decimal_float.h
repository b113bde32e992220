#pragma once

#include <string_view>

namespace lexumo {

enum class DecimalResult { ok, outOfRange };

// The nearest single-precision value of `text`, plain decimal digits with
// an optional point and exponent ("125.5e-1"), rounded as std::from_chars
// rounds: out of range when the value is too large for a float or so small
// that it rounds to zero.
DecimalResult decimalToFloat(std::string_view text, float& value);

}  // namespace lexumo
