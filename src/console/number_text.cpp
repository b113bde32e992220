/*
 * Turns a float into display text by way of a decimal digit string and a power of ten. Zero,
 * infinities and NaN return early from numberText, so the digit extraction sees only finite
 * non-zero magnitudes. The sign is settled first and prefixed to whichever form is chosen.
 */
#include "number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace lexumo {
namespace {

constexpr int EXPANSION_DIGITS = 16;
constexpr int SHOWN_DIGITS = 7;

// Significant digits d1..dn of a magnitude and the power of ten of d1.
struct Digits {
    std::string digits;
    int exponent;
};

// The 16-digit decimal expansion rounded half-up to 7 digits, trailing
// zeros dropped.
Digits significantDigits(float magnitude) {
    char expansion[32];
    std::snprintf(expansion, sizeof expansion, "%.*e", EXPANSION_DIGITS - 1,
                  static_cast<double>(magnitude));
    // expansion reads "d.ddddddddddddddde[+-]xx"
    std::string digits = std::string(1, expansion[0]) + std::string(expansion + 2, SHOWN_DIGITS - 1);
    // Index 18 holds the exponent's sign, after one digit, the point, 15 digits and the "e".
    int exponent = std::atoi(expansion + EXPANSION_DIGITS + 2);
    if (expansion[SHOWN_DIGITS + 1] >= '5') {
        int i = SHOWN_DIGITS - 1;
        while (i >= 0 && digits[i] == '9') {
            digits[i--] = '0';
        }
        // All seven were nines: 9999999 becomes 1000000 with the exponent one higher.
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        } else {
            ++digits[i];
        }
    }
    // The first digit is never zero here, so at least one digit remains, which exponentForm relies
    // on.
    digits.erase(digits.find_last_not_of('0') + 1);
    return {digits, exponent};
}

std::string fixedForm(const std::string& digits, int wholeDigits) {
    int n = static_cast<int>(digits.size());
    if (wholeDigits <= 0) {
        std::string text(1, '.');
        text.append(-wholeDigits, '0').append(digits);
        return text;
    }
    if (wholeDigits >= n) {
        return digits + std::string(wholeDigits - n, '0');
    }
    return digits.substr(0, wholeDigits) + "." + digits.substr(wholeDigits);
}

std::string exponentForm(const std::string& digits, int exponent) {
    std::string text(1, digits[0]);
    if (digits.size() > 1) {
        text.append(1, '.').append(digits, 1);
    }
    char power[16];
    std::snprintf(power, sizeof power, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return text + power;
}

}  // namespace

std::string numberText(float value) {
    // Negative zero takes the blank.
    std::string sign = std::signbit(value) && value != 0 ? "-" : " ";
    if (value == 0) {
        return sign + "0";
    }
    if (!std::isfinite(value)) {
        return sign + (std::isnan(value) ? "NAN" : "INF");
    }
    Digits d = significantDigits(std::fabs(value));
    int n = static_cast<int>(d.digits.size());
    int e = d.exponent + 1 - n;  // magnitude = d1..dn x 10^e
    // 1E-7 has n = 1 and e = -7 and gives ".0000001"; 0.01234567 has n = 7 and e = -8, one decimal
    // place too many, and gives "1.234567E-02".
    if (std::abs(e) <= SHOWN_DIGITS && n + e <= SHOWN_DIGITS) {
        return sign + fixedForm(d.digits, n + e);
    }
    return sign + exponentForm(d.digits, d.exponent);
}

}  // namespace lexumo
