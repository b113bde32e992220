/*
 * Turns a browser key name into the text the game reads, trying the fixed names first, then the
 * scan code table, and last a name that is a single character. Names are matched before Ctrl and
 * Alt are looked at, so Ctrl with F1 gives the same as F1 alone. What fits none of these steps
 * comes back as None with an empty text.
 */
#include "web_keys.h"

#include <optional>

#include "console/cp437.h"
#include "console/key_decoder.h"

namespace lexumo {
namespace {

struct NamedKey {
    std::string_view name;
    unsigned char scanCode;
};

// F11 is absent because webKey answers it before this table is searched.
constexpr NamedKey SCAN_KEYS[] = {
    {"F1", 59}, {"F2", 60}, {"F3", 61}, {"F4", 62}, {"F5", 63},
    {"F6", 64}, {"F7", 65}, {"F8", 66}, {"F9", 67}, {"F10", 68},
    {"F12", 134},
    {"ArrowUp", 72}, {"ArrowDown", 80}, {"ArrowLeft", 75}, {"ArrowRight", 77},
    {"Home", 71}, {"End", 79}, {"PageUp", 73}, {"PageDown", 81},
    {"Insert", 82}, {"Delete", 83},
};

WebKey game(std::string text) { return {WebKeyRole::Game, std::move(text)}; }
WebKey scanKey(unsigned char code) { return game(std::string{'\0', static_cast<char>(code)}); }
WebKey none() { return {WebKeyRole::None, {}}; }

// The one code point `key` is made of, if it is one.
std::optional<char32_t> singleCodePoint(std::string_view key) {
    if (key.empty()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(key[0]);
    // A continuation byte (0x80 to 0xbf) cannot lead and gives 0. The size must then match
    // exactly, which turns away names such as "Shift": its S promises one byte, but there are
    // five.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
    if (length == 0 || key.size() != length) return std::nullopt;
    // The mask strips the length bits from the lead byte. For c3 a9, 0xc3 & 0x1f is 3, and 3 << 6
    // with 0x29 gives 0xe9.
    char32_t codePoint = length == 1 ? lead : lead & (0x7f >> length);
    for (std::size_t k = 1; k < length; ++k) {
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(key[k]) & 0x3f);
    }
    return codePoint;
}

bool isLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char32_t lower(char32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// Ctrl with a key, as a terminal in raw mode sends it.
WebKey controlKey(char32_t c) {
    // Both cases give one code: c and C each become 3.
    if (isLetter(c)) return game(std::string(1, static_cast<char>(lower(c) - 'a' + 1)));
    switch (c) {
    case ' ': case '2': case '@': return scanKey(3);  // Ctrl-@
    case '[': return game("\x1b");
    case '\\': return game("\x1c");
    case ']': return game("\x1d");
    default: return none();
    }
}

}  // namespace

WebKey webKey(std::string_view key, WebModifiers modifiers) {
    if (key == "F11") return {WebKeyRole::FullScreen, {}};
    if (key == "Enter") return game("\r");
    if (key == "Backspace") return game("\x08");
    if (key == "Escape") return game("\x1b");
    if (key == "Tab") return modifiers.shift ? scanKey(15) : game("\t");
    for (const NamedKey& named : SCAN_KEYS) {
        if (named.name == key) return scanKey(named.scanCode);
    }
    const std::optional<char32_t> c = singleCodePoint(key);
    if (!c || *c < ' ') return none();
    // Ctrl and Alt together pass both branches and reach the character itself, so an AltGr @ stays
    // @.
    if (modifiers.ctrl && !modifiers.alt) return controlKey(*c);
    if (modifiers.alt && !modifiers.ctrl) {
        return isLetter(*c) ? scanKey(LETTER_SCAN_CODES[static_cast<std::size_t>(lower(*c) - 'a')])
                            : scanKey(OTHER_KEY_CODE);
    }
    const std::optional<unsigned char> ch = unicodeToCp437(*c);
    if (!ch) return none();
    return game(std::string(1, static_cast<char>(*ch)));
}

}  // namespace lexumo
