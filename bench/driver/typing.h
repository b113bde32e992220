#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pty_child.h"

namespace lexumo::bench {

// Sends `key` and returns how long until the screen shows `echo`.
double echoMs(PtyChild& child, std::string_view key, const std::string& echo);

// Types `entry` key by key at the prompt, each echo timed; waits between
// keys as a typist would, so that keys fall at every point of the blink.
void typeTimed(PtyChild& child, const std::string& prompt, const std::string& entry, std::vector<double>& echoes);

// The spread and list of the echoes, and how many took over 5 ms.
void printEchoes(const std::string& key, const std::vector<double>& echoes);

// The initials of player n: "AAA", "BBB", ...
std::string initialsOf(int player);

// Title, count and the initials of `players` players, each typed as
// `length` letters (line entry keeps them all; the game cuts them to 3).
std::vector<double> registerTimed(PtyChild& child, int players, std::size_t length);

}  // namespace lexumo::bench
