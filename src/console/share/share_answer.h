#pragma once

#include <array>
#include <ctime>
#include <string>
#include <string_view>

namespace lexumo {

struct HeaderField {
    const char* name;
    const char* value;
};

// The headers every answer of the share carries beside its Content-Type:
// nothing but its own script and style, no referrer, no sniffing, no
// cache.
constexpr std::array<HeaderField, 4> SAFETY_HEADERS{{
    {"Content-Security-Policy",
     "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
     "base-uri 'none'; form-action 'none'; frame-ancestors 'none'"},
    {"Referrer-Policy", "no-referrer"},
    {"X-Content-Type-Options", "nosniff"},
    {"Cache-Control", "no-store"},
}};

// The reason phrase of a status the share refuses with, which is also the
// refusal's body.
std::string_view reasonOf(int status);

// A refusal whole, as the share sends it before a request reaches the web
// server: the status line, the Date of `now`, the safety headers, the
// reason as plain text, and the end of the connection.
std::string refusalAnswer(int status, std::time_t now);

}  // namespace lexumo
