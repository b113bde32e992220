#pragma once

#include <SDL2/SDL_keyboard.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexumo {

// What a key pressed in the window means.
enum class KeyRole {
    Game,        // a pollKey text for the game (in `WindowKey::text`)
    Text,        // nothing here: its character comes as text input
    FullScreen,  // F11 or Alt+Enter: the window's own, never the game's
    None,        // a modifier or a key the PC keyboard has no code for
};

struct WindowKey {
    KeyRole role;
    std::string text;
};

// Keys are read as the terminal front end gives them: Enter 13, Backspace
// 8, Tab 9, Esc 27, Ctrl with a letter its control code, code 0 and the PC
// scan code for the function, cursor and editing keys (the keypad's too
// with Num Lock off) and for Alt with a letter, code 0 and 255 for Alt with
// another character.
WindowKey windowKey(SDL_Keycode key, Uint16 modifiers);

// The code page 437 characters of typed text, one key each; characters the
// code page lacks are dropped.
std::vector<std::string> textKeys(std::string_view utf8);

}  // namespace lexumo
