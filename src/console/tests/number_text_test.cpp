#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "console/number_text.h"

namespace lexumo {
namespace {

struct NumberCase {
    float value;
    const char* text;
};

TEST(NumberText, FormatTable) {
    const NumberCase cases[] = {
        // whole numbers and the seven-digit limit
        {0.0f, " 0"},
        {-0.0f, " 0"},
        {7.0f, " 7"},
        {-3.0f, "-3"},
        {99999.0f, " 99999"},
        {1000000.0f, " 1000000"},
        {9999999.0f, " 9999999"},
        {10000000.0f, " 1E+07"},
        {12345678.0f, " 1.234568E+07"},
        {99999992.0f, " 9.999999E+07"},
        {99999999.0f, " 1E+08"},  // stored as 100000000
        {16777216.0f, " 1.677722E+07"},
        {-12345678.0f, "-1.234568E+07"},
        // fractions
        {0.5f, " .5"},
        {-0.5f, "-.5"},
        {12.5f, " 12.5"},
        {0.1f, " .1"},
        {1.0f / 3.0f, " .3333333"},
        {-2.0f / 3.0f, "-.6666667"},
        {123.456f, " 123.456"},
        {99999.99f, " 99999.99"},
        {0.001f, " .001"},
        {0.0012345f, " .0012345"},
        // the small end of the fixed form, and past it
        {1e-7f, " .0000001"},
        {1.5e-7f, " 1.5E-07"},
        {0.00000015f, " 1.5E-07"},
        {2.5e-7f, " 2.5E-07"},
        {1e-8f, " 1E-08"},
        {0.0001234567f, " 1.234567E-04"},
        // half-up rounding at the seventh digit
        {1234567.5f, " 1234568"},
        {1234568.5f, " 1234569"},
        {-1234568.5f, "-1234569"},
        {8388607.5f, " 8388608"},
        {0.99999994f, " .9999999"},  // the float below 1: eighth digit 4
        {9.9999995e-33f, " 1E-32"},   // eighth digit 5 carries into a new power
        {9.99999968e-23f, " 1E-22"},
        // the ends of the single-precision range
        {FLT_MAX, " 3.402823E+38"},
        {-FLT_MAX, "-3.402823E+38"},
        {1e38f, " 1E+38"},
        {FLT_MIN, " 1.175494E-38"},
        {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
        {3 * std::numeric_limits<float>::denorm_min(), " 4.203895E-45"},
        {FLT_MIN / 2, " 5.877472E-39"},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(numberText(c.value), c.text) << "value " << c.value;
    }
}

}  // namespace
}  // namespace lexumo
