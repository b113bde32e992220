/*
 * Builds HTTP/1.1 answers as text from a status, a body and a time, with no socket and no state
 * kept between calls. The head grows in two layers: the status line with the Date, then the type,
 * the safety headers and the close. Answers with content go through both, the alive answer only
 * through the first, and each function that returns an answer adds the blank line that ends the
 * head.
 */
#include "share_answer.h"

#include <cstdio>
#include <utility>

namespace lexumo {
namespace {

// The status line and the Date of `now`.
std::string statusAndDate(int status, std::time_t now) {
    // Written out, not by strftime: the terminal sets the locale, and HTTP
    // dates are English.
    constexpr const char* DAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    constexpr const char* MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm utc{};
    gmtime_r(&now, &utc);
    char date[40];
    // A four-digit year makes 29 characters, well within the 40, and snprintf cuts rather than
    // overruns. For a `now` of 0 this is "Thu, 01 Jan 1970 00:00:00 GMT".
    std::snprintf(date, sizeof date, "%s, %02d %s %04d %02d:%02d:%02d GMT", DAYS[utc.tm_wday], utc.tm_mday,
                  MONTHS[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reasonOf(status)) + "\r\nDate: " + date + "\r\n";
}

// The status line, the Date and the headers every answer with content carries.
std::string headOf(int status, std::string_view type, std::time_t now) {
    std::string head = statusAndDate(status, now);
    if (!type.empty()) {
        head += "Content-Type: " + std::string(type) + "\r\n";
    }
    for (const HeaderField& field : SAFETY_HEADERS) {
        head += std::string(field.name) + ": " + field.value + "\r\n";
    }
    return head + "Connection: close\r\n";
}

}  // namespace

std::string_view reasonOf(int status) {
    constexpr std::pair<int, std::string_view> REASONS[] = {
        {200, "OK"},
        {204, "No Content"},
        {400, "Bad Request"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {413, "Content Too Large"},
        {414, "URI Too Long"},
        {421, "Misdirected Request"},
        {431, "Request Header Fields Too Large"},
        {503, "Service Unavailable"},
        {505, "HTTP Version Not Supported"},
    };
    for (const auto& [known, reason] : REASONS) {
        if (known == status) {
            return reason;
        }
    }
    // The status line keeps the number it was given even when the phrase falls back to this one,
    // so a new status needs its own row above.
    return "Bad Request";
}

std::string answerOf(int status, std::string_view type, std::string_view body, bool headOnly, std::time_t now) {
    std::string answer = headOf(status, type, now);
    if (status == 405) {
        answer += "Allow: GET, HEAD\r\n";
    }
    // The length is that of the body even when `headOnly` holds it back: a HEAD answer tells what
    // GET would have sent.
    if (status != 204) {
        answer += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    answer += "\r\n";
    if (!headOnly && status != 204) {
        answer += body;
    }
    return answer;
}

// The body is the phrase and a newline: a 404 sends "Not Found\n" with a Content-Length of 10.
std::string refusalAnswer(int status, bool headOnly, std::time_t now) {
    return answerOf(status, "text/plain; charset=utf-8", std::string(reasonOf(status)) + "\n", headOnly, now);
}

std::string aliveAnswer(std::time_t now) {
    return statusAndDate(204, now) + "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
}

std::string streamHead(std::time_t now) {
    return headOf(200, "text/event-stream", now) + "\r\n";
}

}  // namespace lexumo
