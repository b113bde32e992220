/*
 * Sorts SDL key presses into those that give the game a text at once, those that type a character,
 * the full-screen keys and the rest. windowKey handles the press and returns the Text role without
 * a text for typed characters; textKeys turns typed UTF-8 into one code page 437 key for each
 * character. Neither keeps state between calls. The order of the checks in windowKey decides what
 * a key means when several would match.
 */
#include "window_keys.h"

#include "console/cp437.h"
#include "console/key_decoder.h"

namespace lexumo {
namespace {

struct ScanKey {
    SDL_Keycode key;
    unsigned char scanCode;
};

// F11 is absent because windowKey answers it before any table is searched.
constexpr ScanKey SCAN_KEYS[] = {
    {SDLK_F1, 59}, {SDLK_F2, 60}, {SDLK_F3, 61}, {SDLK_F4, 62}, {SDLK_F5, 63},
    {SDLK_F6, 64}, {SDLK_F7, 65}, {SDLK_F8, 66}, {SDLK_F9, 67}, {SDLK_F10, 68},
    {SDLK_F12, 134},
    {SDLK_UP, 72}, {SDLK_DOWN, 80}, {SDLK_LEFT, 75}, {SDLK_RIGHT, 77},
    {SDLK_HOME, 71}, {SDLK_END, 79}, {SDLK_PAGEUP, 73}, {SDLK_PAGEDOWN, 81},
    {SDLK_INSERT, 82}, {SDLK_DELETE, 83},
};

// The keypad's keys with Num Lock off.
constexpr ScanKey KEYPAD_KEYS[] = {
    {SDLK_KP_7, 71}, {SDLK_KP_8, 72}, {SDLK_KP_9, 73}, {SDLK_KP_4, 75}, {SDLK_KP_6, 77},
    {SDLK_KP_1, 79}, {SDLK_KP_2, 80}, {SDLK_KP_3, 81}, {SDLK_KP_0, 82}, {SDLK_KP_PERIOD, 83},
};

WindowKey game(std::string text) { return {KeyRole::Game, std::move(text)}; }
// The braces keep the leading zero as a byte of its own, so the text is two bytes long.
WindowKey scanKey(unsigned char code) { return game(std::string{'\0', static_cast<char>(code)}); }

std::optional<unsigned char> lookUp(const auto& table, SDL_Keycode key) {
    for (const ScanKey& entry : table) {
        if (entry.key == key) return entry.scanCode;
    }
    return std::nullopt;
}

// SDL gives a letter key its lower-case code even while Shift is held, so there is no upper-case
// range.
bool isLetter(SDL_Keycode key) { return key >= SDLK_a && key <= SDLK_z; }
// SDLK_DELETE is 127, so this covers the printable ASCII characters, 32 to 126.
bool isCharacter(SDL_Keycode key) { return key >= SDLK_SPACE && key < SDLK_DELETE; }

// Ctrl with a key, as a terminal in raw mode sends it.
WindowKey controlKey(SDL_Keycode key) {
    if (isLetter(key)) return game(std::string(1, static_cast<char>(key - SDLK_a + 1)));
    switch (key) {
    case SDLK_SPACE: case SDLK_2: return scanKey(3);  // Ctrl-@
    case SDLK_LEFTBRACKET: return game("\x1b");
    case SDLK_BACKSLASH: return game("\x1c");
    case SDLK_RIGHTBRACKET: return game("\x1d");
    default: return {KeyRole::None, {}};
    }
}

}  // namespace

WindowKey windowKey(SDL_Keycode key, Uint16 modifiers) {
    const bool alt = (modifiers & KMOD_ALT) != 0;
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    // Tested before the switch, which would otherwise give Alt with Enter to the game as a plain
    // Enter.
    if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
        return {KeyRole::FullScreen, {}};
    }
    switch (key) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return game("\r");
    case SDLK_BACKSPACE: return game("\x08");
    case SDLK_ESCAPE: return game("\x1b");
    case SDLK_TAB: return (modifiers & KMOD_SHIFT) != 0 ? scanKey(15) : game("\t");
    default: break;
    }
    // Searched before Ctrl and Alt are considered, so Ctrl with Left still gives 75.
    if (const auto code = lookUp(SCAN_KEYS, key)) return scanKey(*code);
    // With Num Lock on, the keypad digits skip this table and, without Ctrl, end as Text below.
    if ((modifiers & KMOD_NUM) == 0) {
        if (const auto code = lookUp(KEYPAD_KEYS, key)) return scanKey(*code);
    }
    // Ctrl and Alt held together, as AltGr can report them, match none of the next three lines, so
    // a character key stays Text.
    if (ctrl && !alt) return controlKey(key);
    if (alt && !ctrl && isLetter(key)) return scanKey(LETTER_SCAN_CODES[static_cast<std::size_t>(key - SDLK_a)]);
    if (alt && !ctrl && isCharacter(key)) return scanKey(OTHER_KEY_CODE);
    if (isCharacter(key) || (key >= SDLK_KP_DIVIDE && key <= SDLK_KP_PERIOD)) return {KeyRole::Text, {}};
    return {KeyRole::None, {}};
}

std::vector<std::string> textKeys(std::string_view utf8) {
    std::vector<std::string> keys;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // A stray continuation byte counts as length 1, never 0, so the loop always moves on.
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
        char32_t codePoint = length == 1 ? lead : lead & (0x7f >> length);
        // The second condition keeps a sequence cut off by the end of the text from being read
        // past it; i then lands beyond the end and the outer loop stops.
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3f);
        }
        i += length;
        // A character without a code page 437 place is dropped, and the rest of the text still
        // comes through.
        if (const auto ch = unicodeToCp437(codePoint)) keys.emplace_back(1, static_cast<char>(*ch));
    }
    return keys;
}

}  // namespace lexumo
