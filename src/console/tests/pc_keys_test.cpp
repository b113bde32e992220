/*
 * Checks key translation against literal tables: each special key must give its scan code both as
 * a number and as text, and characters held with Ctrl or Alt must give the listed strings.
 */
#include <gtest/gtest.h>

#include "console/pc_keys.h"

namespace lexumo {
namespace {

// The braces make a two-character string, a zero byte and then the code; with parentheses the zero
// would be taken as a repeat count and give an empty string.
std::string scan(unsigned char code) { return std::string{'\0', static_cast<char>(code)}; }

// The codes the PC's BIOS gives for these keys.
TEST(PcKeys, ScanCodesOfThePc) {
    const struct {
        PcKey key;
        unsigned char code;
    } cases[] = {
        {PcKey::F1, 59}, {PcKey::F2, 60}, {PcKey::F3, 61}, {PcKey::F4, 62}, {PcKey::F5, 63},
        {PcKey::F6, 64}, {PcKey::F7, 65}, {PcKey::F8, 66}, {PcKey::F9, 67}, {PcKey::F10, 68},
        {PcKey::F11, 133}, {PcKey::F12, 134},
        {PcKey::Up, 72}, {PcKey::Down, 80}, {PcKey::Left, 75}, {PcKey::Right, 77},
        {PcKey::Home, 71}, {PcKey::End, 79}, {PcKey::PageUp, 73}, {PcKey::PageDown, 81},
        {PcKey::Insert, 82}, {PcKey::Delete, 83}, {PcKey::ShiftTab, 15},
    };
    for (const auto& c : cases) {
        // Names the key in a failure, since all rows share the same two checks.
        SCOPED_TRACE(static_cast<int>(c.key));
        EXPECT_EQ(scanCode(c.key), c.code);
        EXPECT_EQ(pcKeyText(c.key), scan(c.code));
    }
}

// Ctrl ignores case and matches the low five bits for letters and brackets: 'Z' is 0x5A, giving
// 0x1A. No value means Ctrl gives no text, whereas Alt falls back to OTHER_KEY_CODE.
TEST(PcKeys, CtrlAndAltWithACharacter) {
    const struct {
        char32_t c;
        std::optional<std::string> ctrl;
        std::string alt;
    } cases[] = {
        {'a', "\x01", scan(30)},
        {'Z', "\x1a", scan(44)},
        {'q', "\x11", scan(16)},
        {' ', scan(3), scan(OTHER_KEY_CODE)},
        {'2', scan(3), scan(OTHER_KEY_CODE)},
        {'@', scan(3), scan(OTHER_KEY_CODE)},
        {'[', "\x1b", scan(OTHER_KEY_CODE)},
        {'\\', "\x1c", scan(OTHER_KEY_CODE)},
        {']', "\x1d", scan(OTHER_KEY_CODE)},
        {'1', std::nullopt, scan(OTHER_KEY_CODE)},
        {U'é', std::nullopt, scan(OTHER_KEY_CODE)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.c));
        EXPECT_EQ(controlKeyText(c.c), c.ctrl);
        EXPECT_EQ(altKeyText(c.c), c.alt);
    }
}

}  // namespace
}  // namespace lexumo
