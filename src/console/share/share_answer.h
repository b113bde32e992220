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

// The reason phrase of a status the share answers with; for a refusal
// also its body.
std::string_view reasonOf(int status);

// An answer whole, as the share sends it: the status line, the Date of
// `now`, the type (none when empty) and the safety headers, the body's
// length and the end of the connection, then the body unless `headOnly`
// (HEAD). A 204 has no length; a 405 says what is allowed.
std::string answerOf(int status, std::string_view type, std::string_view body, bool headOnly, std::time_t now);

// A refusal: the reason as plain text.
std::string refusalAnswer(int status, bool headOnly, std::time_t now);

// The answer to a page's word that it is alive: no content, so nothing
// for the safety headers to guard; only the Date, no-store (so the next
// word reaches the share, not the cache) and the end of the connection.
// It goes twelve times a minute to every viewer: its bytes count.
std::string aliveAnswer(std::time_t now);

// The head of a stream's answer: no length, as the stream ends with the
// connection.
std::string streamHead(std::time_t now);

}  // namespace lexumo
