#pragma once

#include <optional>
#include <string>

namespace lexumo {

// The Unicode code point that shows code page 437 character `ch`.
char32_t cp437ToUnicode(unsigned char ch);

// The code page 437 character for a Unicode code point, where there is one.
std::optional<unsigned char> unicodeToCp437(char32_t codePoint);

// Appends the UTF-8 form of `codePoint` to `out`.
void appendUtf8(std::string& out, char32_t codePoint);

// Code page 437 text as UTF-8.
std::string cp437ToUtf8(const std::string& text);

}  // namespace lexumo
