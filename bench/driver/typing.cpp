/*
 * Plays a typist at the registration screens and times keys from their sending to the arrival of
 * the output that showed their echo. The echoes of successive players gather in one list, whose
 * length also sets the pauses between keys.
 */
#include "typing.h"

#include <algorithm>

#include "key_values.h"
#include "screen_texts.h"

namespace lexumo::bench {

double echoMs(PtyChild& child, std::string_view key, const std::string& echo) {
    const Instant sent = Clock::now();
    child.send(key);
    child.waitFor(echo, seconds(2), "after a key");
    return toMs(child.chunks().back().at - sent);
}

void typeTimed(PtyChild& child, const std::string& prompt, const std::string& entry, std::vector<double>& echoes) {
    for (std::size_t n = 1; n <= entry.size(); ++n) {
        // 37 ms per echo so far, wrapped at 200: 0, 37, 74, 111, 148, 185, then 22.
        child.readFor(milliseconds(static_cast<long long>(echoes.size() * 37 % 200)));
        // Prompt and all letters so far are awaited together, as a repeated letter alone would
        // match the one before it.
        echoes.push_back(echoMs(child, entry.substr(n - 1, 1), prompt + entry.substr(0, n)));
    }
}

void printEchoes(const std::string& key, const std::vector<double>& echoes) {
    printSpread(key, echoes);
    printList(key, echoes);
    print(key + "_over_5",
          static_cast<long long>(std::count_if(echoes.begin(), echoes.end(), [](double ms) { return ms > 5; })));
}

std::string initialsOf(int player) {
    return std::string(3, static_cast<char>('A' + player - 1));
}

std::vector<double> registerTimed(PtyChild& child, int players, std::size_t length) {
    print("title_key_ms", echoMs(child, "x", COUNT_PROMPT));
    child.send(std::to_string(players));
    std::vector<double> echoes;
    for (int player = 1; player <= players; ++player) {
        const std::string prompt = "PLAYER#" + std::to_string(player) + "?";
        child.waitFor(prompt, seconds(5), "for the initials");
        std::string entry = initialsOf(player);
        // Player 2 with length 8 gives BBBBBBBB.
        entry.resize(length, entry.front());
        typeTimed(child, prompt, entry, echoes);
        child.send("\r");
    }
    return echoes;
}

}  // namespace lexumo::bench
