#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

#include "console/decimal_float.h"

namespace lexumo {
namespace {

struct DecimalCase {
    std::string_view text;
    DecimalResult result;
    float value;  // when ok
};

// Both builds read the same values: the native one with std::from_chars,
// the web one with its C library. Halfway cases, the largest float, the
// smallest subnormal and what rounds to zero mark where the two might part.
TEST(DecimalFloat, ReadsTheNearestFloat) {
    const DecimalCase cases[] = {
        {"1e0", DecimalResult::ok, 1.0f},
        {"125e-1", DecimalResult::ok, 12.5f},
        {"0.1e0", DecimalResult::ok, 0.1f},
        {"16777217e0", DecimalResult::ok, 16777216.0f},  // halfway: to even
        {"16777219e0", DecimalResult::ok, 16777220.0f},
        {"1.000000059604644775390625e0", DecimalResult::ok, 1.0f},
        {"1.0000000596046447753906250001e0", DecimalResult::ok, std::nextafter(1.0f, 2.0f)},
        {"3.4028234e38", DecimalResult::ok, std::numeric_limits<float>::max()},
        {"3.4028236e38", DecimalResult::outOfRange, 0.0f},
        {"1e39", DecimalResult::outOfRange, 0.0f},
        {"1e-45", DecimalResult::ok, std::numeric_limits<float>::denorm_min()},
        {"1e-40", DecimalResult::ok, 9.99994610e-41f},
        {"7e-46", DecimalResult::outOfRange, 0.0f},
        {"1e-50", DecimalResult::outOfRange, 0.0f},
    };
    for (const DecimalCase& c : cases) {
        float value = -1.0f;
        EXPECT_EQ(decimalToFloat(c.text, value), c.result) << c.text;
        if (c.result == DecimalResult::ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

}  // namespace
}  // namespace lexumo
