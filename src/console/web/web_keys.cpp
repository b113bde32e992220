/*
 * Turns a browser's key name and modifiers into a role and the text the game reads. The fixed
 * names are tried first, then the PC_KEYS table, and last the name is taken as a single UTF-8
 * character, which Ctrl, Alt or code page 437 turns into text. What fits none of these gets the
 * role None and an empty text.
 */
#include "web_keys.h"

#include <optional>

#include "console/cp437.h"
#include "console/pc_keys.h"

namespace lexumo {
namespace {

struct NamedKey {
    std::string_view name;
    PcKey pcKey;
};

constexpr NamedKey PC_KEYS[] = {
    {"F1", PcKey::F1}, {"F2", PcKey::F2}, {"F3", PcKey::F3}, {"F4", PcKey::F4},
    {"F5", PcKey::F5}, {"F6", PcKey::F6}, {"F7", PcKey::F7}, {"F8", PcKey::F8},
    {"F9", PcKey::F9}, {"F10", PcKey::F10}, {"F12", PcKey::F12},
    {"ArrowUp", PcKey::Up}, {"ArrowDown", PcKey::Down}, {"ArrowLeft", PcKey::Left},
    {"ArrowRight", PcKey::Right}, {"Home", PcKey::Home}, {"End", PcKey::End},
    {"PageUp", PcKey::PageUp}, {"PageDown", PcKey::PageDown}, {"Insert", PcKey::Insert},
    {"Delete", PcKey::Delete},
};

WebKey game(std::string text) { return {WebKeyRole::Game, std::move(text)}; }
WebKey none() { return {WebKeyRole::None, {}}; }

// The one code point `key` is made of, if it is one.
std::optional<char32_t> singleCodePoint(std::string_view key) {
    if (key.empty()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(key[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
    // Names without an entry, such as Shift, end here: S announces one byte, but the name has
    // five.
    if (length == 0 || key.size() != length) return std::nullopt;
    // The shifted mask keeps the lead byte's payload bits: for two bytes 0x7f >> 2 is 0x1f, so c3
    // a9 gives 3, then 3 << 6 | 0x29 = 0xe9.
    char32_t codePoint = length == 1 ? lead : lead & (0x7f >> length);
    for (std::size_t k = 1; k < length; ++k) {
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(key[k]) & 0x3f);
    }
    return codePoint;
}

}  // namespace

WebKey webKey(std::string_view key, WebModifiers modifiers) {
    if (key == "F11") return {WebKeyRole::FullScreen, {}};
    if (key == "Enter") return game("\r");
    if (key == "Backspace") return game("\x08");
    if (key == "Escape") return game("\x1b");
    if (key == "Tab") return game(modifiers.shift ? pcKeyText(PcKey::ShiftTab) : "\t");
    for (const NamedKey& named : PC_KEYS) {
        if (named.name == key) return game(pcKeyText(named.pcKey));
    }
    const std::optional<char32_t> c = singleCodePoint(key);
    if (!c || *c < ' ') return none();
    // AltGr arrives as Ctrl and Alt together, so this branch and the Alt one each need the other
    // key up; otherwise its @ would not reach the code page lookup.
    if (modifiers.ctrl && !modifiers.alt) {
        const std::optional<std::string> text = controlKeyText(*c);
        return text ? game(*text) : none();
    }
    if (modifiers.alt && !modifiers.ctrl) return game(altKeyText(*c));
    const std::optional<unsigned char> ch = unicodeToCp437(*c);
    if (!ch) return none();
    return game(std::string(1, static_cast<char>(*ch)));
}

}  // namespace lexumo
