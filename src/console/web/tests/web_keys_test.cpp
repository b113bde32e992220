/*
 * Runs a table of browser key names, each with its held modifiers, through webKey and checks both
 * the role and the text that come back. The call depends on nothing but its two arguments, so rows
 * can be added or moved freely. Beside ordinary keys, the rows hold the inputs that must give the
 * game nothing: a lone modifier, a dead key, an empty name and a character outside code page 437.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/web/web_keys.h"

namespace lexumo {
namespace {

struct KeyCase {
    std::string_view key;
    WebModifiers modifiers;
    WebKeyRole role;
    // A std::string because scan code texts begin with a zero byte: std::string("\0\x0f", 2) keeps
    // both bytes, where the bare literal would end at the zero and be empty.
    std::string text;
};

// The braces fill ctrl, alt and shift in the order WebModifiers declares them.
constexpr WebModifiers PLAIN{};
constexpr WebModifiers CTRL{true, false, false};
constexpr WebModifiers ALT{false, true, false};
constexpr WebModifiers SHIFT{false, false, true};
// AltGr comes as Ctrl and Alt together, with the character it makes.
constexpr WebModifiers ALT_GR{true, true, false};

TEST(WebKeys, ReadsKeysAsTheWindowDoes) {
    const KeyCase cases[] = {
        {"a", PLAIN, WebKeyRole::Game, "a"},
        {"Q", SHIFT, WebKeyRole::Game, "Q"},
        {"7", PLAIN, WebKeyRole::Game, "7"},
        {" ", PLAIN, WebKeyRole::Game, " "},
        {"-", PLAIN, WebKeyRole::Game, "-"},
        {"\xc3\xa9", PLAIN, WebKeyRole::Game, "\x82"},  // e acute
        {"\xe2\x82\xac", PLAIN, WebKeyRole::None, ""},  // the euro sign has no place
        {"@", ALT_GR, WebKeyRole::Game, "@"},
        {"Enter", PLAIN, WebKeyRole::Game, "\r"},
        {"Backspace", PLAIN, WebKeyRole::Game, "\x08"},
        {"Escape", PLAIN, WebKeyRole::Game, "\x1b"},
        {"Tab", PLAIN, WebKeyRole::Game, "\t"},
        {"Tab", SHIFT, WebKeyRole::Game, std::string("\0\x0f", 2)},
        {"F1", PLAIN, WebKeyRole::Game, std::string("\0\x3b", 2)},
        {"F12", PLAIN, WebKeyRole::Game, std::string("\0\x86", 2)},
        {"ArrowUp", PLAIN, WebKeyRole::Game, std::string("\0\x48", 2)},
        {"Delete", PLAIN, WebKeyRole::Game, std::string("\0\x53", 2)},
        {"c", CTRL, WebKeyRole::Game, "\x03"},
        {"C", CTRL, WebKeyRole::Game, "\x03"},
        {"[", CTRL, WebKeyRole::Game, "\x1b"},
        {"x", ALT, WebKeyRole::Game, std::string("\0\x2d", 2)},
        {"1", ALT, WebKeyRole::Game, std::string("\0\xff", 2)},
        {"F11", PLAIN, WebKeyRole::FullScreen, ""},
        {"Shift", SHIFT, WebKeyRole::None, ""},
        {"Dead", PLAIN, WebKeyRole::None, ""},
        {"Unidentified", PLAIN, WebKeyRole::None, ""},
        {"", PLAIN, WebKeyRole::None, ""},
    };
    for (const KeyCase& c : cases) {
        const WebKey key = webKey(c.key, c.modifiers);
        // Expectations rather than assertions, so one wrong row does not hide those after it.
        EXPECT_EQ(key.role, c.role) << c.key;
        EXPECT_EQ(key.text, c.text) << c.key;
    }
}

}  // namespace
}  // namespace lexumo
