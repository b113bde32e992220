/*
 * Makes the random token of a share and compares a candidate with it. Sixteen bytes from the
 * kernel go through base32 and become 26 characters. The comparison folds only the candidate, so
 * the expected token must already be in lower case.
 */
#include "share_token.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <stdexcept>

namespace lexumo {

std::string base32(std::span<const std::uint8_t> bytes) {
    constexpr std::string_view ALPHABET = "abcdefghijklmnopqrstuvwxyz234567";
    std::string text;
    unsigned bits = 0;
    int count = 0;
    for (const std::uint8_t byte : bytes) {
        bits = (bits << 8) | byte;
        count += 8;
        while (count >= 5) {
            count -= 5;
            text += ALPHABET[(bits >> count) & 31];
        }
    }
    // Left-over bits are filled with zeros on the right: the byte 0xFF gives 31, then 7 << 2 = 28,
    // so "74".
    if (count > 0) {
        text += ALPHABET[(bits << (5 - count)) & 31];
    }
    return text;
}

std::string newShareToken() {
    std::array<std::uint8_t, 16> bytes{};
    std::size_t filled = 0;
    // getrandom may return fewer bytes than asked for or be interrupted by a signal, so it is
    // called until the array is full.
    while (filled < bytes.size()) {
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            throw std::runtime_error("no random numbers for the share token");
        }
        filled += static_cast<std::size_t>(got);
    }
    return base32(bytes);
}

bool sameToken(std::string_view candidate, std::string_view token) {
    unsigned difference = candidate.size() == token.size() ? 0 : 1;
    // Runs over the whole token with no early exit; a short candidate counts as zeros past its
    // end.
    for (std::size_t i = 0; i < token.size(); ++i) {
        const unsigned char c = i < candidate.size() ? static_cast<unsigned char>(candidate[i]) : 0;
        // Upper-case letters fold to lower case; digits have the bit already.
        const unsigned folded = c >= 'A' && c <= 'Z' ? c | 0x20u : c;
        difference |= folded ^ static_cast<unsigned char>(token[i]);
    }
    return difference == 0;
}

}  // namespace lexumo
