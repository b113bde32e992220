/*
 * Checks webKey in two ways: against a fixed table of roles and texts, and against what KeyDecoder
 * makes of a terminal's bytes for the same key. The checks are EXPECTs inside loops, so a failing
 * row names its key and the later rows still run. The second test ties page and terminal together:
 * a listed key changed on one side alone fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"
#include "console/web/web_keys.h"

namespace lexumo {
namespace {

// The text is a std::string because the PC keys' codes begin with a zero byte. Those rows give the
// length 2, since a bare literal would end at the zero and compare as empty.
struct KeyCase {
    std::string_view key;
    WebModifiers modifiers;
    WebKeyRole role;
    std::string text;
};

// The fields are filled by position, as ctrl, alt, shift, so a new order in WebModifiers would
// change these constants without a compile error.
constexpr WebModifiers PLAIN{};
constexpr WebModifiers CTRL{true, false, false};
constexpr WebModifiers ALT{false, true, false};
constexpr WebModifiers SHIFT{false, false, true};
// AltGr comes as Ctrl and Alt together, with the character it makes.
constexpr WebModifiers ALT_GR{true, true, false};

TEST(WebKeys, ReadsKeysAsTheWindowDoes) {
    // Ctrl gives 3 for both c and C, so the letter's case must not matter there. Alt with x gives
    // zero and the scan code 0x2d, while Alt with 1, not a letter, gives zero and 255.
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
        EXPECT_EQ(key.role, c.role) << c.key;
        EXPECT_EQ(key.text, c.text) << c.key;
    }
}

// The keys the page hands over by name give what the key decoder gives for
// the terminal's keys of the same names; Ctrl with a bracket or backslash
// gives the control byte a terminal in raw mode sends.
TEST(WebKeys, NamedKeysAsTheTerminalDecoderGivesThem) {
    const struct {
        std::string_view key;
        WebModifiers modifiers;
        const char* bytes;
    } cases[] = {
        {"F1", PLAIN, "\x1bOP"},       {"F2", PLAIN, "\x1bOQ"},      {"F3", PLAIN, "\x1bOR"},
        {"F4", PLAIN, "\x1bOS"},       {"F5", PLAIN, "\x1b[15~"},    {"F6", PLAIN, "\x1b[17~"},
        {"F7", PLAIN, "\x1b[18~"},     {"F8", PLAIN, "\x1b[19~"},    {"F9", PLAIN, "\x1b[20~"},
        {"F10", PLAIN, "\x1b[21~"},    {"F12", PLAIN, "\x1b[24~"},   {"ArrowUp", PLAIN, "\x1b[A"},
        {"ArrowDown", PLAIN, "\x1b[B"}, {"ArrowRight", PLAIN, "\x1b[C"}, {"ArrowLeft", PLAIN, "\x1b[D"},
        {"Home", PLAIN, "\x1b[H"},     {"End", PLAIN, "\x1b[F"},     {"PageUp", PLAIN, "\x1b[5~"},
        {"PageDown", PLAIN, "\x1b[6~"}, {"Insert", PLAIN, "\x1b[2~"}, {"Delete", PLAIN, "\x1b[3~"},
        {"Tab", SHIFT, "\x1b[Z"},      {"[", CTRL, "\x1b"},          {"\\", CTRL, "\x1c"},
        {"]", CTRL, "\x1d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // A new decoder for each row, so that no bytes left from one sequence can join the next.
        KeyDecoder decoder;
        std::vector<std::string> decoded;
        decoder.feed(c.bytes, decoded);
        // The row for Ctrl with [ feeds a lone Esc byte, which is also how the longer sequences
        // begin, so the time-out is passed to the decoder before its output is compared.
        decoder.expire(ESCAPE_TIMEOUT, decoded);
        const WebKey key = webKey(c.key, c.modifiers);
        EXPECT_EQ(key.role, WebKeyRole::Game);
        // Compared as a whole list, so a sequence decoded into two keys, or into none, fails too.
        EXPECT_EQ(std::vector<std::string>{key.text}, decoded);
    }
}

}  // namespace
}  // namespace lexumo
