#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lexumo {

// Characters of a share token: 128 random bits in base32.
constexpr std::size_t SHARE_TOKEN_LENGTH = 26;

// Base32 (RFC 4648 alphabet) in lower case, without padding.
std::string base32(std::span<const std::uint8_t> bytes);

// A new token of 128 bits from the kernel's random source. Throws
// std::runtime_error when the source fails.
std::string newShareToken();

// True when `candidate` is `token`, letters in either case (the QR code
// carries the URL in capitals). Takes the same time wherever they differ.
bool sameToken(std::string_view candidate, std::string_view token);

}  // namespace lexumo
