#pragma once

#include <sys/socket.h>

#include <functional>
#include <memory>
#include <string>

#include "share_server.h"

namespace lexumo {

// The share's front door: accepts every connection at once and holds it
// until the head of its request has come whole, so that the web server
// behind it only ever reads whole, well-formed heads and every answer is
// the share's own. It answers what is malformed or too large itself,
// closes what is too slow, and keeps strangers (connections that have not
// named the token) from taking a viewer's room: the oldest stranger of an
// address makes way for its next, the oldest of all for any new connection
// when the door is full.
class ShareDoor {
public:
    // Takes a connection whose head is whole, and its socket with it.
    using Handover = std::function<void(int fd, const sockaddr_storage& peer, socklen_t size)>;

    // Serves `listening`, which it owns from now, from its own thread.
    ShareDoor(int listening, std::string token, const ShareLimits& limits, Handover handover);
    // Stops the thread and closes what it holds.
    ~ShareDoor();
    ShareDoor(const ShareDoor&) = delete;
    ShareDoor& operator=(const ShareDoor&) = delete;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace lexumo
