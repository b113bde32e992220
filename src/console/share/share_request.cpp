#include "share_request.h"

#include <algorithm>
#include <array>
#include <utility>

#include "share_token.h"

namespace lexumo {
namespace {

bool sameLetters(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

constexpr std::string_view ROUTE_PREFIX = "/S/";

constexpr std::array<std::pair<std::string_view, ShareRoute>, 4> ROUTES{{
    {"", ShareRoute::Page},
    {"/app.js", ShareRoute::Script},
    {"/app.css", ShareRoute::Style},
    {"/events", ShareRoute::Events},
}};

std::optional<ShareRoute> route(std::string_view path, std::string_view token) {
    const bool tokenMatches = namesToken(path, token);
    const std::string_view rest = path.substr(std::min(path.size(), ROUTE_PREFIX.size() + token.size()));
    for (const auto& [suffix, found] : ROUTES) {
        if (rest == suffix && tokenMatches) {
            return found;
        }
    }
    return std::nullopt;
}

}  // namespace

bool namesToken(std::string_view path, std::string_view token) {
    if (!path.starts_with(ROUTE_PREFIX) || path.size() < ROUTE_PREFIX.size() + token.size()) {
        return false;
    }
    return sameToken(path.substr(ROUTE_PREFIX.size(), token.size()), token);
}

ShareVerdict classifyRequest(const ShareRequest& request, const ShareEndpoint& endpoint) {
    if (request.headerBytes > MAX_HEADER_BYTES) {
        return {431, std::nullopt};
    }
    if (request.repeatedHost) {
        return {400, std::nullopt};
    }
    if (!request.host || !sameLetters(*request.host, endpoint.authority)) {
        return {421, std::nullopt};
    }
    if (request.method != "GET") {
        return {405, std::nullopt};
    }
    if (request.hasBody) {
        return {413, std::nullopt};
    }
    if (request.origin && !sameLetters(*request.origin, "http://" + endpoint.authority)) {
        return {403, std::nullopt};
    }
    if (const std::optional<ShareRoute> found = route(request.path, endpoint.token)) {
        return {200, found};
    }
    return {404, std::nullopt};
}

}  // namespace lexumo
