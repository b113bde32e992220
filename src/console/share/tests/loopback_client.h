/*
 * Provides a small blocking TCP client for tests against a server on loopback, with helpers that
 * take the status from a response and the port from a URL. The constructor connects at once, and a
 * test checks connected() before it talks. Requests go out with send, and receive gathers the
 * answer until a time limit, a marker or the end of the stream. The object owns its descriptor,
 * and ended() keeps what receive learned about the stream.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>

namespace lexumo::testing {

// A TCP connection to a loopback port, from a chosen loopback address
// (127.0.0.N), closed when it goes.
class LoopbackClient {
public:
    explicit LoopbackClient(std::uint16_t port, int sourceHost = 1, int receiveBuffer = 0) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        // The buffer size has to be set before connect, since the TCP window scale is settled in
        // the handshake. A small buffer makes this client a slow reader whose unread data soon
        // backs up at the sender.
        if (receiveBuffer > 0) {
            setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        }
        sockaddr_in source{};
        source.sin_family = AF_INET;
        // The host number fills the low bits of the loopback network: 2 gives 0x7f000002.
        // Different numbers let one test appear as several addresses. The source port stays 0, so
        // the system picks it.
        source.sin_addr.s_addr = htonl(0x7f000000u | static_cast<unsigned>(sourceHost));
        bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(port);
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0;
    }
    ~LoopbackClient() { close(fd_); }
    // A copy would close the same descriptor a second time.
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    bool connected() const { return connected_; }
    int fd() const { return fd_; }

    bool send(std::string_view bytes) {
        // One call and no retry: a partial write counts as failure. MSG_NOSIGNAL turns a write to
        // a closed connection into an error instead of a SIGPIPE that would end the test program.
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // Reads what arrives within `within`; stops early at the end of the
    // stream (then `ended()`), or once `until` has been received.
    std::string receive(std::chrono::milliseconds within, std::string_view until = {}) {
        std::string got;
        const auto stop = std::chrono::steady_clock::now() + within;
        while (true) {
            // The remaining time is worked out anew in each round, so data trickling in cannot
            // stretch the limit. Less than a millisecond rounds down to 0 and ends the wait.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                stop - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                break;
            }
            pollfd ready{fd_, POLLIN, 0};
            if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
                break;
            }
            char buffer[4096];
            const ssize_t count = recv(fd_, buffer, sizeof buffer, 0);
            // Both an orderly close (0) and an error such as a reset (-1) count as the end of the
            // stream.
            if (count <= 0) {
                ended_ = true;
                break;
            }
            got.append(buffer, static_cast<std::size_t>(count));
            // Searches all that was gathered, so a marker split over two reads is found. The
            // result may hold bytes that came after the marker.
            if (!until.empty() && got.find(until) != std::string::npos) {
                break;
            }
        }
        return got;
    }

    bool ended() const { return ended_; }

private:
    int fd_;
    bool connected_ = false;
    bool ended_ = false;
};

// The status code of an HTTP response, 0 when there is none.
inline int statusOf(std::string_view response) {
    // In "HTTP/1.1 200 OK" the code stands at positions 9 to 11, hence at least 12 characters.
    if (!response.starts_with("HTTP/1.") || response.size() < 12) {
        return 0;
    }
    return std::stoi(std::string(response.substr(9, 3)));
}

// The port of a URL "http://host:port/...".
inline std::uint16_t portOf(std::string_view url) {
    const std::size_t slash = url.find('/', 7);
    const std::size_t colon = url.rfind(':', slash);
    return static_cast<std::uint16_t>(std::stoi(std::string(url.substr(colon + 1, slash - colon - 1))));
}

}  // namespace lexumo::testing
