/*
 * Turns SDL key presses and typed UTF-8 into the texts the game reads as keys. windowKey either
 * answers a press at once with a text or leaves its character to the text input event, whose
 * string textKeys splits into code page 437 bytes. Neither function keeps state between calls.
 */
#include "window_keys.h"

#include "console/cp437.h"
#include "console/pc_keys.h"

namespace lexumo {
namespace {

struct HostKey {
    SDL_Keycode key;
    PcKey pcKey;
};

constexpr HostKey PC_KEYS[] = {
    {SDLK_F1, PcKey::F1}, {SDLK_F2, PcKey::F2}, {SDLK_F3, PcKey::F3}, {SDLK_F4, PcKey::F4},
    {SDLK_F5, PcKey::F5}, {SDLK_F6, PcKey::F6}, {SDLK_F7, PcKey::F7}, {SDLK_F8, PcKey::F8},
    {SDLK_F9, PcKey::F9}, {SDLK_F10, PcKey::F10}, {SDLK_F12, PcKey::F12},
    {SDLK_UP, PcKey::Up}, {SDLK_DOWN, PcKey::Down}, {SDLK_LEFT, PcKey::Left}, {SDLK_RIGHT, PcKey::Right},
    {SDLK_HOME, PcKey::Home}, {SDLK_END, PcKey::End}, {SDLK_PAGEUP, PcKey::PageUp},
    {SDLK_PAGEDOWN, PcKey::PageDown}, {SDLK_INSERT, PcKey::Insert}, {SDLK_DELETE, PcKey::Delete},
};

// The keypad's keys with Num Lock off.
constexpr HostKey KEYPAD_KEYS[] = {
    {SDLK_KP_7, PcKey::Home}, {SDLK_KP_8, PcKey::Up}, {SDLK_KP_9, PcKey::PageUp},
    {SDLK_KP_4, PcKey::Left}, {SDLK_KP_6, PcKey::Right}, {SDLK_KP_1, PcKey::End},
    {SDLK_KP_2, PcKey::Down}, {SDLK_KP_3, PcKey::PageDown}, {SDLK_KP_0, PcKey::Insert},
    {SDLK_KP_PERIOD, PcKey::Delete},
};

WindowKey game(std::string text) { return {KeyRole::Game, std::move(text)}; }

std::optional<PcKey> lookUp(const auto& table, SDL_Keycode key) {
    for (const HostKey& entry : table) {
        if (entry.key == key) return entry.pcKey;
    }
    return std::nullopt;
}

// The keys of characters have their character's code in SDL.
bool isCharacter(SDL_Keycode key) { return key >= SDLK_SPACE && key < SDLK_DELETE; }

}  // namespace

WindowKey windowKey(SDL_Keycode key, Uint16 modifiers) {
    const bool alt = (modifiers & KMOD_ALT) != 0;
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    // Tested before the switch, where Alt+Enter would reach the game as a plain Enter.
    if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
        return {KeyRole::FullScreen, {}};
    }
    switch (key) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return game("\r");
    case SDLK_BACKSPACE: return game("\x08");
    case SDLK_ESCAPE: return game("\x1b");
    case SDLK_TAB: return game((modifiers & KMOD_SHIFT) != 0 ? pcKeyText(PcKey::ShiftTab) : "\t");
    default: break;
    }
    if (const auto pcKey = lookUp(PC_KEYS, key)) return game(pcKeyText(*pcKey));
    // With Num Lock on, the keypad's keys go on to the tests below; with it off they must be
    // caught here, as the range for Text holds them too.
    if ((modifiers & KMOD_NUM) == 0) {
        if (const auto pcKey = lookUp(KEYPAD_KEYS, key)) return game(pcKeyText(*pcKey));
    }
    // Ctrl and Alt held together pass by this test and the next, so a character key then ends as
    // Text.
    if (ctrl && !alt) {
        const auto text = isCharacter(key) ? controlKeyText(static_cast<char32_t>(key)) : std::nullopt;
        return text ? game(*text) : WindowKey{KeyRole::None, {}};
    }
    if (alt && !ctrl && isCharacter(key)) return game(altKeyText(static_cast<char32_t>(key)));
    if (isCharacter(key) || (key >= SDLK_KP_DIVIDE && key <= SDLK_KP_PERIOD)) return {KeyRole::Text, {}};
    // A key with a code above SDLK_DELETE, such as é, also ends here; its typed text is still
    // taken, since WindowPlatform::takeKey treats None and Text alike.
    return {KeyRole::None, {}};
}

std::vector<std::string> textKeys(std::string_view utf8) {
    std::vector<std::string> keys;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length, and the shifted mask strips its length bits: é is C3 A9,
        // so the length is 2, the mask 0x7f >> 2 = 0x1f, the lead's bits 3, and 3 << 6 | 0x29 =
        // 0xE9.
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
        char32_t codePoint = length == 1 ? lead : lead & (0x7f >> length);
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3f);
        }
        i += length;
        if (const auto ch = unicodeToCp437(codePoint)) keys.emplace_back(1, static_cast<char>(*ch));
    }
    return keys;
}

}  // namespace lexumo
