#pragma once

#include <string>
#include <string_view>

namespace lexumo {

// What a key pressed in the page means.
enum class WebKeyRole {
    Game,        // a pollKey text for the game (in `WebKey::text`)
    FullScreen,  // F11: the page's own, never the game's
    None,        // a modifier, a dead key, or one the PC keyboard has no code for
};

struct WebKey {
    WebKeyRole role;
    std::string text;
};

// The modifiers held with a key.
struct WebModifiers {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
};

// A key as the browser names it (KeyboardEvent.key, UTF-8), read as the
// window reads keys: Enter 13, Backspace 8, Tab 9, Esc 27, Ctrl with a
// letter its control code, code 0 and the PC scan code for the function,
// cursor and editing keys and for Alt with a letter, code 0 and 255 for Alt
// with another character; a character its code page 437 code, where it has
// one. Characters typed into the page's text field come the same way, one
// at a time.
WebKey webKey(std::string_view key, WebModifiers modifiers);

}  // namespace lexumo
