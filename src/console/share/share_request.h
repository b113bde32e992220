#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lexumo {

// What a viewer may ask for: the page, its script and style, the stream.
enum class ShareRoute { Page, Script, Style, Events };

// The parts of a request that decide its answer.
struct ShareRequest {
    std::string_view method;
    std::string_view path;  // without the query
    std::optional<std::string_view> host;
    std::optional<std::string_view> origin;
    bool hasBody = false;  // a Content-Length above 0 or a Transfer-Encoding
    std::size_t headerBytes = 0;  // request line and headers
    bool repeatedHost = false;  // more than one Host header
};

// Where the share is served: "address:port" as a Host header names it
// ("[::1]:8080" for IPv6) and the run's token.
struct ShareEndpoint {
    std::string authority;
    std::string token;
};

// Requests with more header bytes than this are refused.
constexpr std::size_t MAX_HEADER_BYTES = 8 * 1024;

// The status to answer with, and the route when it is 200.
struct ShareVerdict {
    int status;
    std::optional<ShareRoute> route;
    bool operator==(const ShareVerdict&) const = default;
};

// True when `path` starts with the token's route, "/S/TOKEN", letters in
// either case: a request that names it comes from a viewer.
bool namesToken(std::string_view path, std::string_view token);

// Decides a request: 431 for oversized headers, 400 for two Host headers
// (which of them a proxy would heed is unknown), 421 when the Host is not
// the endpoint (DNS rebinding), 405 for anything but GET, 413 for a body,
// 403 for a foreign Origin, 404 for any path but the four routes under
// the token (a wrong token is just an unknown path).
ShareVerdict classifyRequest(const ShareRequest& request, const ShareEndpoint& endpoint);

}  // namespace lexumo
