/*
 * Checks the window's two ways of reading keys. windowKey takes an SDL key code with its modifiers
 * and either gives the game's text at once or answers Text with an empty string, and textKeys
 * turns typed UTF-8 into code page 437 strings, one for each character. The keypad is also
 * compared with KeyDecoder's output, so that window and terminal agree on it.
 */
#include <gtest/gtest.h>

#include "console/key_decoder.h"
#include "console/window/window_keys.h"

namespace lexumo {
namespace {

// The braces matter: they make a string of two characters, zero and the code. With parentheses the
// zero would be taken as a count and the string would be empty.
std::string scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

// Every key gives what the terminal front end gives for it.
TEST(WindowKeys, KeysAsTheTerminalGivesThem) {
    // Num Lock decides the keypad: KP_8 is the cursor key, code 72, without it and Text with it.
    // Shift with F5 and Ctrl with Left still give the plain codes, 63 and 75. Enter on either pad
    // gives a carriage return, but with Alt it asks for full screen, so that check has to win over
    // the plain Enter.
    const struct {
        SDL_Keycode key;
        Uint16 modifiers;
        KeyRole role;
        std::string text;
    } cases[] = {
        {SDLK_RETURN, KMOD_NONE, KeyRole::Game, "\r"},
        {SDLK_KP_ENTER, KMOD_NUM, KeyRole::Game, "\r"},
        {SDLK_BACKSPACE, KMOD_NONE, KeyRole::Game, "\x08"},
        {SDLK_ESCAPE, KMOD_NONE, KeyRole::Game, "\x1b"},
        {SDLK_TAB, KMOD_NONE, KeyRole::Game, "\t"},
        {SDLK_TAB, KMOD_LSHIFT, KeyRole::Game, scan(15)},
        {SDLK_F1, KMOD_NONE, KeyRole::Game, scan(59)},
        {SDLK_F10, KMOD_NONE, KeyRole::Game, scan(68)},
        {SDLK_F12, KMOD_NONE, KeyRole::Game, scan(134)},
        {SDLK_F5, KMOD_LSHIFT, KeyRole::Game, scan(63)},
        {SDLK_UP, KMOD_NONE, KeyRole::Game, scan(72)},
        {SDLK_DOWN, KMOD_NONE, KeyRole::Game, scan(80)},
        {SDLK_LEFT, KMOD_LCTRL, KeyRole::Game, scan(75)},
        {SDLK_RIGHT, KMOD_NONE, KeyRole::Game, scan(77)},
        {SDLK_HOME, KMOD_NONE, KeyRole::Game, scan(71)},
        {SDLK_END, KMOD_NONE, KeyRole::Game, scan(79)},
        {SDLK_PAGEUP, KMOD_NONE, KeyRole::Game, scan(73)},
        {SDLK_PAGEDOWN, KMOD_NONE, KeyRole::Game, scan(81)},
        {SDLK_INSERT, KMOD_NONE, KeyRole::Game, scan(82)},
        {SDLK_DELETE, KMOD_NONE, KeyRole::Game, scan(83)},
        {SDLK_KP_8, KMOD_NONE, KeyRole::Game, scan(72)},
        {SDLK_KP_PERIOD, KMOD_NONE, KeyRole::Game, scan(83)},
        {SDLK_KP_8, KMOD_NUM, KeyRole::Text, ""},
        {SDLK_a, KMOD_LALT, KeyRole::Game, scan(30)},
        {SDLK_q, KMOD_RALT | KMOD_LSHIFT, KeyRole::Game, scan(16)},
        {SDLK_z, KMOD_LALT, KeyRole::Game, scan(44)},
        {SDLK_1, KMOD_LALT, KeyRole::Game, scan(255)},
        {SDLK_c, KMOD_LCTRL, KeyRole::Game, "\x03"},
        {SDLK_a, KMOD_RCTRL, KeyRole::Game, "\x01"},
        {SDLK_SPACE, KMOD_LCTRL, KeyRole::Game, scan(3)},
        {SDLK_LEFTBRACKET, KMOD_LCTRL, KeyRole::Game, "\x1b"},
        {SDLK_BACKSLASH, KMOD_LCTRL, KeyRole::Game, "\x1c"},
        {SDLK_RIGHTBRACKET, KMOD_RCTRL, KeyRole::Game, "\x1d"},
        {SDLK_a, KMOD_NONE, KeyRole::Text, ""},
        {SDLK_a, KMOD_LSHIFT, KeyRole::Text, ""},
        {SDLK_SPACE, KMOD_NONE, KeyRole::Text, ""},
        {SDLK_F11, KMOD_NONE, KeyRole::FullScreen, ""},
        {SDLK_RETURN, KMOD_LALT, KeyRole::FullScreen, ""},
        {SDLK_KP_ENTER, KMOD_RALT, KeyRole::FullScreen, ""},
        {SDLK_LSHIFT, KMOD_LSHIFT, KeyRole::None, ""},
        {SDLK_CAPSLOCK, KMOD_NONE, KeyRole::None, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(SDL_GetKeyName(c.key)) + " with modifiers " + std::to_string(c.modifiers));
        const WindowKey key = windowKey(c.key, c.modifiers);
        EXPECT_EQ(key.role, c.role);
        EXPECT_EQ(key.text, c.text);
    }
}

// The keypad with Num Lock off gives the codes the key decoder gives for
// the terminal's keys of the same names.
TEST(WindowKeys, KeypadKeysAsTheTerminalDecoderGivesThem) {
    const struct {
        SDL_Keycode key;
        const char* sequence;
    } cases[] = {
        {SDLK_KP_7, "\x1b[H"},  {SDLK_KP_8, "\x1b[A"},  {SDLK_KP_9, "\x1b[5~"}, {SDLK_KP_4, "\x1b[D"},
        {SDLK_KP_6, "\x1b[C"},  {SDLK_KP_1, "\x1b[F"},  {SDLK_KP_2, "\x1b[B"},  {SDLK_KP_3, "\x1b[6~"},
        {SDLK_KP_0, "\x1b[2~"}, {SDLK_KP_PERIOD, "\x1b[3~"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        KeyDecoder decoder;
        std::vector<std::string> decoded;
        // No time-out is needed here, as none of these sequences is a lone Esc byte.
        decoder.feed(c.sequence, decoded);
        // KMOD_NONE stands for Num Lock off; with KMOD_NUM the digits would be left to the typed
        // text.
        const WindowKey key = windowKey(c.key, KMOD_NONE);
        EXPECT_EQ(key.role, KeyRole::Game);
        EXPECT_EQ(std::vector<std::string>{key.text}, decoded);
    }
}

TEST(WindowKeys, TypedTextInCodePage437) {
    using Keys = std::vector<std::string>;
    // The expected lists stand in parentheses because the macro would otherwise split them at the
    // commas between their strings.
    EXPECT_EQ(textKeys("a"), (Keys{"a"}));
    EXPECT_EQ(textKeys("Q7 "), (Keys{"Q", "7", " "}));
    EXPECT_EQ(textKeys("\xc3\xa9"), (Keys{"\x82"}));            // e acute, from a dead key
    // Four bytes in, two keys out: c3 9f is U+00DF, code 0xe1, and c2 a3 is U+00A3, code 0x9c.
    EXPECT_EQ(textKeys("\xc3\x9f\xc2\xa3"), (Keys{"\xe1", "\x9c"}));  // sharp s, pound
    EXPECT_EQ(textKeys("\xe2\x82\xac"), Keys{});                 // the euro sign has no place
    // A character without a code is dropped with all four of its bytes, and the x after it still
    // arrives.
    EXPECT_EQ(textKeys("\xf0\x9f\x98\x80x"), (Keys{"x"}));
}

}  // namespace
}  // namespace lexumo
