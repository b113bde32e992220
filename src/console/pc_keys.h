#pragma once

#include <array>
#include <optional>
#include <string>

namespace lexumo {

// The PC keys without a character code that the front ends read from
// their hosts' keys; the game is given code 0 and the key's scan code.
enum class PcKey {
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
    ShiftTab,
};

// The second code of a key without a character code whose sequence has no
// PC scan code of its own (an unknown escape sequence, Alt with a
// non-letter). 255 is no PC scan code, so it is never mistaken for one.
constexpr unsigned char OTHER_KEY_CODE = 255;

// PC scan codes of the letter keys, a to z: Alt with a letter gives code 0
// and its letter's scan code, on every front end.
constexpr std::array<unsigned char, 26> LETTER_SCAN_CODES{
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

unsigned char scanCode(PcKey key);

// The pollKey text of a key without a character code: code 0, then `code`.
std::string scanKeyText(unsigned char code);
inline std::string pcKeyText(PcKey key) { return scanKeyText(scanCode(key)); }

// Ctrl with the key that types `c`, as a terminal in raw mode sends it: a
// letter (either case) its control code, Space, 2 and @ Ctrl-@ (code 0 and
// 3, as the PC reports it), [ \ ] the codes 27 to 29; none for the rest.
std::optional<std::string> controlKeyText(char32_t c);

// Alt with the key that types `c`: code 0 and the scan code of a letter
// (either case), of OTHER_KEY_CODE for anything else.
std::string altKeyText(char32_t c);

}  // namespace lexumo
