/*
 * Builds the text for special keys and Ctrl or Alt combinations: one control character, or code 0
 * and a second code joined by scanKeyText.
 */
#include "pc_keys.h"

namespace lexumo {
namespace {

// Indexed by PcKey.
constexpr unsigned char SCAN_CODES[] = {
    59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134,
    72, 80, 75, 77, 71, 79, 73, 81, 82, 83,
    15,
};
// A code missing from the table stops the build here, as scanCode indexes it unchecked.
static_assert(std::size(SCAN_CODES) == static_cast<std::size_t>(PcKey::ShiftTab) + 1);

bool isLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char32_t lower(char32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

}  // namespace

unsigned char scanCode(PcKey key) { return SCAN_CODES[static_cast<std::size_t>(key)]; }

// The braces give a two-character string, so the leading 0 counts as content.
std::string scanKeyText(unsigned char code) { return std::string{'\0', static_cast<char>(code)}; }

std::optional<std::string> controlKeyText(char32_t c) {
    // 'C' gives 99 - 97 + 1 = 3 alone, while Ctrl-@ gives 0 and 3.
    if (isLetter(c)) return std::string(1, static_cast<char>(lower(c) - 'a' + 1));
    switch (c) {
    case ' ': case '2': case '@': return scanKeyText(3);
    case '[': return "\x1b";
    case '\\': return "\x1c";
    case ']': return "\x1d";
    default: return std::nullopt;
    }
}

std::string altKeyText(char32_t c) {
    if (!isLetter(c)) return scanKeyText(OTHER_KEY_CODE);
    // 'B' has index 1, giving 0 and 48.
    return scanKeyText(LETTER_SCAN_CODES[static_cast<std::size_t>(lower(c) - 'a')]);
}

}  // namespace lexumo
