// The share's request classifier. Any method, path, Host, Origin, body
// mark and header size give one of the refusal statuses or 200, and 200
// with a route exactly when a plain reading of the rules allows it: GET,
// the endpoint's own Host, no body, no foreign Origin, headers within the
// limit, and a path that is one of the four routes under the token (its
// letters in either case).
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
using lexumo::ShareRequest;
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

// The route a path names by a plain reading of the rules.
std::optional<ShareRoute> plainRoute(std::string_view path) {
    const std::string base = "/S/";
    if (!path.starts_with(base)) return std::nullopt;
    const std::string rest = std::string(path.substr(base.size()));
    const std::string token = ENDPOINT.token;
    if (rest.size() < token.size() || lower(rest.substr(0, token.size())) != token) return std::nullopt;
    const std::string suffix = rest.substr(token.size());
    if (suffix.empty()) return ShareRoute::Page;
    if (suffix == "/events") return ShareRoute::Events;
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
    const std::size_t headerBytes = (flags & 16) ? lexumo::MAX_HEADER_BYTES + (flags >> 5) : (flags >> 5) * 1000u;
    const ShareRequest request{method, path, host, origin, body, headerBytes};

    const lexumo::ShareVerdict verdict = lexumo::classifyRequest(request, ENDPOINT);
    constexpr std::array statuses{200, 403, 404, 405, 413, 421, 431};
    bool known = false;
    for (const int status : statuses) known = known || status == verdict.status;
    require(known, "the status is one of the share's");
    require((verdict.status == 200) == verdict.route.has_value(), "a route exactly with 200");

    const bool hostOk = host && lower(*host) == lower(ENDPOINT.authority);
    const bool originOk = !origin || lower(*origin) == lower("http://" + ENDPOINT.authority);
    const bool allowed = headerBytes <= lexumo::MAX_HEADER_BYTES && hostOk && method == "GET" && !body && originOk;
    const std::optional<ShareRoute> route = plainRoute(path);
    require((verdict.status == 200) == (allowed && route.has_value()), "200 exactly when the rules allow");
    if (verdict.status == 200) require(verdict.route == route, "the route the path names");
    if (allowed && !route) require(verdict.status == 404, "a wrong token is an unknown path");
    if (!hostOk && headerBytes <= lexumo::MAX_HEADER_BYTES) require(verdict.status == 421, "a foreign Host is misdirected");
    return 0;
}
