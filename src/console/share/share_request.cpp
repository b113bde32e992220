/*
 * Reads a request's head from the bytes a connection has sent and decides its status and route.
 * readRequest leads the way: judgeHead checks the form and fills a ShareRequest, classifyRequest
 * puts it through the refusals in order, and route matches the path. Nothing is kept between
 * calls, so a growing head is judged from its start each time, with status 0 asking for more. The
 * verdicts hold views into the caller's bytes, which must stay unchanged while they are used.
 */
#include "share_request.h"

#include <algorithm>
#include <array>
#include <utility>

#include "share_page.h"
#include "share_token.h"

namespace lexumo {
namespace {

bool sameLetters(std::string_view a, std::string_view b) {
    // Only the ASCII capitals change, by setting one bit ('H' 0x48 becomes 'h' 0x68); the locale
    // plays no part.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

constexpr std::string_view ROUTE_PREFIX = "/S/";

// What follows the token must match in full: the empty suffix is the bare "/S/TOKEN", while
// "/S/TOKEN/" matches nothing and ends as a 404.
constexpr std::array<std::pair<std::string_view, ShareRoute>, 3> ROUTES{{
    {"", ShareRoute::Page},
    {"/events", ShareRoute::Events},
    {"/alive", ShareRoute::Alive},
}};

// The route of `path` and, for a file, its name.
std::optional<std::pair<ShareRoute, std::string_view>> route(std::string_view path, std::string_view token) {
    if (!namesToken(path, token)) {
        return std::nullopt;
    }
    // namesToken has made sure the path is at least this long; otherwise substr would throw.
    const std::string_view rest = path.substr(ROUTE_PREFIX.size() + token.size());
    for (const auto& [suffix, found] : ROUTES) {
        if (rest == suffix) {
            return std::pair{found, std::string_view()};
        }
    }
    if (rest.starts_with('/') && isSharePageFile(rest.substr(1))) {
        return std::pair{ShareRoute::File, rest.substr(1)};
    }
    return std::nullopt;
}

// A token here is HTTP's word for what a method or a header name is made of, not the share's
// token.
bool isTokenChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

bool isDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    // A character other than a blank exists by now, so the last one is found too and the length is
    // at least 1.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The status of a request line: 200 when it is well formed.
int judgeRequestLine(std::string_view line, std::string_view& target) {
    const std::size_t first = line.find(' ');
    // Without a first space the second search is skipped, as npos + 1 would wrap to 0 and search
    // from the start.
    const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (first == std::string_view::npos || !isToken(line.substr(0, first))) {
        return 400;
    }
    target = line.substr(first + 1, second == std::string_view::npos ? second : second - first - 1);
    // Bytes above 127 fail too, whether char is signed (they are negative) or not.
    const bool visible = std::all_of(target.begin(), target.end(), [](char c) { return c > ' ' && c < 127; });
    if (second == std::string_view::npos || target.empty() || !visible) {
        return 400;  // HTTP/0.9 has no version
    }
    const std::string_view version = line.substr(second + 1);
    // The form is checked before the number, so "HTTP/2.0" passes here and gets 505 below, while
    // "HTTP/2" gets 400. A further space in the line makes the version too long and is refused as
    // well.
    if (version.size() != 8 || !version.starts_with("HTTP/") || !isDigits(version.substr(5, 1)) ||
        version[6] != '.' || !isDigits(version.substr(7, 1))) {
        return 400;
    }
    return version == "HTTP/1.1" || version == "HTTP/1.0" ? 200 : 505;
}

// The status of one header line (without its CR LF): 200 when it is well
// formed; what it says goes into `request`.
int judgeHeaderLine(std::string_view line, ShareRequest& request) {
    const std::size_t colon = line.find(':');
    // A space between the name and the colon fails here too, since it is no token character.
    if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) {
        return 400;  // also a folded line, which starts with a space
    }
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = line.substr(colon + 1);
    // Tabs and bytes above 127 are let through; the other control characters, a lone CR or LF
    // among them, are not.
    if (std::any_of(value.begin(), value.end(), [](char c) { return (c >= 0 && c < ' ' && c != '\t') || c == 127; })) {
        return 400;
    }
    if (sameLetters(line.substr(0, colon), "Content-Length")) {
        const std::string_view length = trimmed(value);
        if (!isDigits(length)) {
            return 400;
        }
        // Beyond what a 64-bit count holds; no body is taken anyway.
        if (length.size() - std::min(length.find_first_not_of('0'), length.size()) > 18) {
            // Leading zeros do not count: "007" has 3 - 2 = 1 digit. In "000" no other digit is
            // found, and the min turns npos into 3, leaving 0.
            return 413;
        }
        // Joined with what is already known, so that a later length of 0 does not undo an earlier
        // header that announced a body.
        request.hasBody = request.hasBody || length.find_first_not_of('0') != std::string_view::npos;
    } else if (sameLetters(name, "Transfer-Encoding")) {
        request.hasBody = true;
    } else if (sameLetters(name, "Host")) {
        // Must come before `host` is set, or the first Host header would count as repeated.
        request.repeatedHost = request.host.has_value();
        request.host = trimmed(value);
    } else if (sameLetters(name, "Origin")) {
        request.origin = trimmed(value);
    }
    return 200;
}

}  // namespace

HeadVerdict judgeHead(std::string_view bytes) {
    HeadVerdict verdict;
    const std::size_t lineEnd = bytes.find("\r\n");
    const std::size_t bare = bytes.find('\n');
    // Only the first line feed is looked at. A bare one further on becomes part of a header line,
    // which judgeHeaderLine refuses once that line is whole.
    if (bare != std::string_view::npos && (bare == 0 || bytes[bare - 1] != '\r')) {
        verdict.status = 400;  // a line ending without CR
        return verdict;
    }
    if (lineEnd == std::string_view::npos) {
        // A request line without its end is waited for up to 8192 bytes and refused from 8193 on.
        verdict.status = bytes.size() > MAX_HEADER_BYTES ? 414 : 0;
        return verdict;
    }
    verdict.status = judgeRequestLine(bytes.substr(0, lineEnd), verdict.target);
    if (verdict.status != 200) {
        // The target was set before its checks, so a refused one is taken back.
        verdict.target = {};
        return verdict;
    }
    verdict.request.method = bytes.substr(0, bytes.find(' '));
    verdict.request.path = verdict.target.substr(0, verdict.target.find('?'));
    std::size_t at = lineEnd + 2;
    for (std::size_t lines = 0;; ++lines) {
        const std::size_t end = bytes.find("\r\n", at);
        // A line ending beyond the limit means that more bytes than the limit are here, which
        // gives 431; no line ending within the limit gives 0, and more is waited for.
        if (end == std::string_view::npos || end + 2 > MAX_HEADER_BYTES) {
            verdict.status = bytes.size() > MAX_HEADER_BYTES ? 431 : 0;
            return verdict;
        }
        if (end == at) {
            // Counts the blank line as well; bytes after it are not looked at.
            verdict.request.headerBytes = end + 2;
            return verdict;  // the blank line: the head is whole
        }
        // `lines` is the number of headers already taken, so 100 pass and the 101st is refused.
        // The blank line is tested first and does not count.
        if (lines == MAX_HEADER_LINES) {
            verdict.status = 431;
            return verdict;
        }
        // The first bad line settles the status, even when the rest of the head has not come yet.
        if ((verdict.status = judgeHeaderLine(bytes.substr(at, end - at), verdict.request)) != 200) {
            return verdict;
        }
        at = end + 2;
    }
}

bool namesToken(std::string_view path, std::string_view token) {
    // The length is checked before the token is cut out, so a path shorter than the route is
    // refused and never compared in part.
    if (!path.starts_with(ROUTE_PREFIX) || path.size() < ROUTE_PREFIX.size() + token.size()) {
        return false;
    }
    return sameToken(path.substr(ROUTE_PREFIX.size(), token.size()), token);
}

bool mayNameToken(std::string_view head, std::string_view token) {
    const std::size_t space = head.find(' ');
    if (space == std::string_view::npos) {
        // Without a space yet, the bytes can only be a method still coming; an empty head passes
        // as well.
        return std::all_of(head.begin(), head.end(), isTokenChar);
    }
    // While the target has no end, the length computed from npos is too large and substr takes all
    // that has come.
    const std::string_view target = head.substr(space + 1, head.find_first_of(" \r", space + 1) - space - 1);
    const std::string route = std::string(ROUTE_PREFIX) + std::string(token);
    const std::size_t common = std::min(target.size(), route.size());
    // With the token "ABCD" the route is "/S/ABCD": "GET /S/AB" is compared with its first 5
    // characters and may still name it, "GET /x" cannot. A target longer than the route must hold
    // the whole token.
    return target.size() <= route.size() ? sameLetters(target, std::string_view(route).substr(0, common))
                                         : namesToken(target, token);
}

ShareVerdict classifyRequest(const ShareRequest& request, const ShareEndpoint& endpoint) {
    if (request.headerBytes > MAX_HEADER_BYTES) {
        return {431, std::nullopt};
    }
    if (request.repeatedHost) {
        return {400, std::nullopt};
    }
    // A missing Host is refused like a wrong one. This comes before the path is looked at, so
    // under another host name a right token and a wrong one get the same answer.
    if (!request.host || !sameLetters(*request.host, endpoint.authority)) {
        return {421, std::nullopt};
    }
    if (request.method != "GET" && request.method != "HEAD") {
        return {405, std::nullopt};
    }
    if (request.hasBody) {
        return {413, std::nullopt};
    }
    // A request without an Origin passes; "Origin: null" is foreign like any other.
    if (request.origin && !sameLetters(*request.origin, "http://" + endpoint.authority)) {
        return {403, std::nullopt};
    }
    if (const auto found = route(request.path, endpoint.token)) {
        return {200, found->first, found->second};
    }
    return {404, std::nullopt};
}

RequestVerdict readRequest(std::string_view head, const ShareEndpoint& endpoint) {
    const HeadVerdict judged = judgeHead(head);
    if (judged.status != 200) {
        return {judged.status, std::nullopt, false, {}, {}};
    }
    const ShareVerdict verdict = classifyRequest(judged.request, endpoint);
    // The viewer's id is read from the target, because the request's path has lost its query.
    return {verdict.status, verdict.route, judged.request.method == "HEAD", viewerOf(judged.target), verdict.file};
}

std::string_view viewerOf(std::string_view target) {
    const std::size_t query = target.find('?');
    std::string_view rest = query == std::string_view::npos ? std::string_view() : target.substr(query + 1);
    while (!rest.empty()) {
        const std::string_view field = rest.substr(0, rest.find('&'));
        // Takes off the field and its '&'. The last field has none, so the min keeps the count
        // within what is left: "viewer=ab&x=1" loses 10 characters, then 3.
        rest.remove_prefix(std::min(rest.size(), field.size() + 1));
        // The cut is made before the name is checked, so the min keeps it in range for fields
        // shorter than "viewer=".
        const std::string_view id = field.substr(std::min(field.size(), std::string_view("viewer=").size()));
        const bool plain = std::all_of(id.begin(), id.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        });
        // A field that does not fit is passed over, not refused: the first fitting "viewer"
        // counts, even after a bad one.
        if (field.starts_with("viewer=") && !id.empty() && id.size() <= 32 && plain) {
            return id;
        }
    }
    return {};
}

}  // namespace lexumo
