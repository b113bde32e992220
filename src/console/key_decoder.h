#pragma once

#include <array>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"

namespace lexumo {

// How long a lone Escape waits to become the start of a key sequence.
constexpr Duration ESCAPE_TIMEOUT = std::chrono::milliseconds(25);

// The second code of a key without a character code whose sequence has no
// PC scan code of its own (an unknown escape sequence, Alt with a
// non-letter). 255 is no PC scan code, so it is never mistaken for one.
constexpr unsigned char OTHER_KEY_CODE = 255;

// PC scan codes of the letter keys, a to z: Alt with a letter gives code 0
// and its letter's scan code, on every front end.
constexpr std::array<unsigned char, 26> LETTER_SCAN_CODES{
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Ctrl-Z, which a terminal in raw mode sends as a byte instead of
// suspending the program: the terminal platform takes it as the key that
// suspends, and it never reaches the game.
constexpr std::string_view SUSPEND_KEY = "\x1a";

// Unfinished sequences longer than this are no key anyone knows: they are
// reported as one other key and their remaining bytes dropped.
constexpr std::size_t MAX_SEQUENCE_LENGTH = 32;

// Turns the bytes a terminal sends into pollKey texts: one character for a
// key with a character code, code 0 and a scan code for one without. A pure
// function of the bytes and of the time between them.
class KeyDecoder {
public:
    // Adds bytes that have just arrived and appends every key they complete.
    void feed(std::string_view bytes, std::vector<std::string>& keys);

    // Called when no byte has come for `quiet`: from ESCAPE_TIMEOUT on, an
    // unfinished sequence is taken as it stands (a lone Escape is Escape).
    void expire(Duration quiet, std::vector<std::string>& keys);

    // True while bytes of an unfinished sequence are held.
    bool holding() const { return !held_.empty(); }

private:
    bool skipsWhileDiscarding(unsigned char byte);
    void decodeHeld(std::vector<std::string>& keys);

    std::string held_;
    bool discarding_ = false;
};

}  // namespace lexumo
