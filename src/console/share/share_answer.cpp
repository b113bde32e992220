/*
 * Builds the complete HTTP text of a refusal, headers and body, in one string. refusalAnswer takes
 * the phrase from reasonOf and uses it twice, in the status line and as the body, so the two
 * agree.
 */
#include "share_answer.h"

#include <cstdio>
#include <utility>

namespace lexumo {

// An unlisted status gets "Bad Request" as its phrase, while refusalAnswer still sends the number
// it was given. The views point at string literals, so they outlive the local table.
std::string_view reasonOf(int status) {
    constexpr std::pair<int, std::string_view> REASONS[] = {
        {400, "Bad Request"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {413, "Content Too Large"},
        {414, "URI Too Long"},
        {421, "Misdirected Request"},
        {431, "Request Header Fields Too Large"},
        {505, "HTTP Version Not Supported"},
    };
    for (const auto& [known, reason] : REASONS) {
        if (known == status) {
            return reason;
        }
    }
    return "Bad Request";
}

std::string refusalAnswer(int status, std::time_t now) {
    const std::string reason(reasonOf(status));
    // Written out, not by strftime: the terminal sets the locale, and HTTP
    // dates are English.
    constexpr const char* DAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    constexpr const char* MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm utc{};
    gmtime_r(&now, &utc);
    char date[40];
    std::snprintf(date, sizeof date, "%s, %02d %s %04d %02d:%02d:%02d GMT", DAYS[utc.tm_wday], utc.tm_mday,
                  MONTHS[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nDate: " + date +
                         "\r\nContent-Type: text/plain; charset=utf-8\r\n";
    for (const HeaderField& field : SAFETY_HEADERS) {
        answer += std::string(field.name) + ": " + field.value + "\r\n";
    }
    // The extra 1 counts the newline after the reason: "Not Found" is 9 characters, so a 404
    // announces 10 bytes.
    return answer + "Content-Length: " + std::to_string(reason.size() + 1) + "\r\nConnection: close\r\n\r\n" +
           reason + "\n";
}

}  // namespace lexumo
