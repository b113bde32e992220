#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lexumo {

// What a viewer may ask for: the page, one of its files, the stream, and
// the page's word that it is still alive.
enum class ShareRoute { Page, File, Events, Alive };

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

// Requests with more header bytes, or more header lines, than this are
// refused.
constexpr std::size_t MAX_HEADER_BYTES = 8 * 1024;
constexpr std::size_t MAX_HEADER_LINES = 100;

// What the bytes a connection has sent so far make of its request's head,
// the request line and the headers up to the blank line.
struct HeadVerdict {
    int status = 0;  // 0 while it is not whole yet, 200 when it is whole and well formed, else the refusal
    std::string_view target;  // the request target, once its line has come
    ShareRequest request;     // what the head says, whole once the status is 200
};

// Judges a head as HTTP/1.1 has it, strictly: one request line "METHOD
// TARGET HTTP/1.x" (400 without a version, 505 for another version),
// header lines "Name: value" ending in CR LF (400 for anything else, a
// folded line or a Content-Length that is not a number; 413 for one of
// more than 18 digits), 414 for a
// request line and 431 for a head longer than MAX_HEADER_BYTES, 431 for
// more than MAX_HEADER_LINES headers.
HeadVerdict judgeHead(std::string_view bytes);

// The status to answer with, and the route when it is 200.
struct ShareVerdict {
    int status;
    std::optional<ShareRoute> route;
    std::string_view file = {};  // for File: its name (share_page.h)
    bool operator==(const ShareVerdict&) const = default;
};

// True when `path` starts with the token's route, "/S/TOKEN", letters in
// either case: a request that names it comes from a viewer.
bool namesToken(std::string_view path, std::string_view token);

// True while the first bytes of a head, `head`, may still become a request
// line naming the token: nothing yet, a method, and a target that is the
// token's route or the start of it.
bool mayNameToken(std::string_view head, std::string_view token);

// Decides a request: 431 for oversized headers, 400 for two Host headers
// (which of them a proxy would heed is unknown), 421 when the Host is not
// the endpoint (DNS rebinding), 405 for anything but GET and HEAD, 413 for
// a body, 403 for a foreign Origin, 404 for any path but the page, its
// files, the stream and the word that it is alive under the token (a wrong
// token is just an unknown path).
ShareVerdict classifyRequest(const ShareRequest& request, const ShareEndpoint& endpoint);

// A request as the share answers it, read from the bytes of its head.
struct RequestVerdict {
    int status = 0;  // 0 while the head is not whole yet
    std::optional<ShareRoute> route;
    bool headOnly = false;    // HEAD: the answer to GET without its body
    std::string_view viewer;  // the target's "viewer=ID", the page's own id for its stream
    std::string_view file;    // for File: its name (share_page.h)
};

// The head judged, then the request it makes decided.
RequestVerdict readRequest(std::string_view head, const ShareEndpoint& endpoint);

// The "viewer" of a target's query: letters, digits, "-" and "_", at most
// 32; empty when there is none such.
std::string_view viewerOf(std::string_view target);

}  // namespace lexumo
