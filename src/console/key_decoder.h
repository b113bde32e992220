#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "pc_keys.h"
#include "platform.h"

namespace lexumo {

// How long a lone Escape waits to become the start of a key sequence.
constexpr Duration ESCAPE_TIMEOUT = std::chrono::milliseconds(25);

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
