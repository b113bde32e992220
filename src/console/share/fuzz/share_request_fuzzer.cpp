// The share's reading of a request, from the bytes of its head to the
// answer's status and route, as the share's loop reads every request. Any
// method, path, Host, Origin, body mark and header size, put into a head,
// give one of the share's statuses, and 200 with a route exactly when a
// plain reading of the rules allows it: a well-formed head within the
// limit, GET or HEAD, the endpoint's own Host, no body, no foreign Origin,
// and a path that is one of the five routes under the token (its letters
// in either case). A part of the head is judged as not whole yet or as the
// whole is.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/share/share_page.h"
#include "console/share/share_request.h"
#include "fuzz_check.h"

namespace {

using lexumo::ShareEndpoint;
using lexumo::ShareRoute;
using lexumo::fuzz::require;

const ShareEndpoint ENDPOINT{"192.168.1.20:8091", "abcdefghijklmnopqrstuvwx23"};

std::string lower(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool isMethod(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    });
}

bool isVisible(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 127; });
}

bool isValue(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return (c >= 0 && c < ' ' && c != '\t') || c == 127; });
}

// The route a path names by a plain reading of the rules.
std::optional<ShareRoute> plainRoute(std::string_view target) {
    const std::string_view path = target.substr(0, target.find('?'));
    const std::string base = "/S/";
    if (!path.starts_with(base)) return std::nullopt;
    const std::string rest = std::string(path.substr(base.size()));
    const std::string token = ENDPOINT.token;
    if (rest.size() < token.size() || lower(rest.substr(0, token.size())) != token) return std::nullopt;
    const std::string suffix = rest.substr(token.size());
    if (suffix.empty()) return ShareRoute::Page;
    if (suffix == "/events") return ShareRoute::Events;
    if (suffix == "/alive") return ShareRoute::Alive;
    if (suffix.starts_with("/") && lexumo::isSharePageFile(suffix.substr(1))) return ShareRoute::File;
    return std::nullopt;
}

// Cuts the input into fields at newlines; a field may be missing.
struct Fields {
    std::string_view rest;
    std::optional<std::string_view> next() {
        if (rest.empty()) return std::nullopt;
        const std::size_t end = rest.find('\n');
        const std::string_view field = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        return field;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    Fields fields{std::string_view(reinterpret_cast<const char*>(data + 1), size - 1)};
    const std::string_view method = fields.next().value_or("GET");
    std::string path(fields.next().value_or(""));
    // Half the inputs get the token's route prefix, so the fuzzer reaches
    // the token comparison from the start.
    if (flags & 1) path = "/S/" + ENDPOINT.token + path;
    std::optional<std::string_view> host = fields.next();
    std::optional<std::string_view> origin = fields.next();
    if (flags & 2) host = ENDPOINT.authority;
    if (flags & 4) origin.reset();
    const bool body = (flags & 8) != 0;
    const std::size_t filler = (flags & 16) ? lexumo::MAX_HEADER_BYTES + (flags >> 5) : (flags >> 5) * 1000u;

    std::string head = std::string(method) + " " + path + " HTTP/1.1\r\n";
    if (host) head += "Host: " + std::string(*host) + "\r\n";
    if (origin) head += "Origin: " + std::string(*origin) + "\r\n";
    if (body) head += "Content-Length: 5\r\n";
    if (filler > 0) head += "X-Fill: " + std::string(filler, 'x') + "\r\n";
    head += "\r\n";
    const lexumo::RequestVerdict verdict = lexumo::readRequest(head, ENDPOINT);

    constexpr std::array statuses{200, 400, 403, 404, 405, 413, 414, 421, 431};
    require(std::find(statuses.begin(), statuses.end(), verdict.status) != statuses.end(),
            "the status is one of the share's");
    require((verdict.status == 200) == verdict.route.has_value(), "a route exactly with 200");
    for (const std::size_t cut : {std::size_t{0}, head.size() / 3, head.size() / 2, head.size() - 1}) {
        const int part = lexumo::readRequest(std::string_view(head).substr(0, cut), ENDPOINT).status;
        require(part == 0 || part == verdict.status, "a part is judged as the whole");
    }
    const bool wellFormed = isMethod(method) && isVisible(path) && (!host || isValue(*host)) &&
                            (!origin || isValue(*origin));
    if (!wellFormed) {
        require(verdict.status != 200, "a malformed head is refused");
        return 0;
    }
    if (head.size() > lexumo::MAX_HEADER_BYTES) {
        require(verdict.status == 431 || verdict.status == 414, "an oversized head is refused as such");
        return 0;
    }
    const bool hostOk = host && lower(trimmed(*host)) == lower(ENDPOINT.authority);
    const bool originOk = !origin || lower(trimmed(*origin)) == lower("http://" + ENDPOINT.authority);
    const bool allowed = hostOk && (method == "GET" || method == "HEAD") && !body && originOk;
    const std::optional<ShareRoute> route = plainRoute(path);
    require((verdict.status == 200) == (allowed && route.has_value()), "200 exactly when the rules allow");
    if (verdict.status == 200) {
        require(verdict.route == route, "the route the path names");
        require(verdict.headOnly == (method == "HEAD"), "HEAD is answered without the body");
        require(verdict.viewer.size() <= 32 && path.find(verdict.viewer) != std::string::npos, "the viewer is the path's");
    }
    if (allowed && !route) require(verdict.status == 404, "a wrong token is an unknown path");
    if (!hostOk) require(verdict.status == 421, "a foreign Host is misdirected");
    return 0;
}
