#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/platform.h"
#include "share_server.h"

namespace lexumo {

// The share's front door: the connections whose request's head is still
// coming, each with its deadline, and who makes way when there are too
// many. A stranger is a connection that has not named the token: it gets
// the request time from connecting, one that has named it the header time
// from its first byte. An address holds at most so many heads, and so many
// of them strangers; past that its own worst head goes. When the door is
// full the worst head of all goes: first of an address whose heads were
// sent away lately (one that opens a connection for every one it loses),
// then of the address with the most heads, then one whose bytes can no
// longer name the token, then one that has sent nothing, the oldest
// first. Heads that cannot name the token keep out of a reserve, so that
// a flood of them never fills the door. Bookkeeping only: the share's loop
// reads the sockets and closes those the door sends away.
class ShareDoor {
public:
    ShareDoor(const ShareLimits& limits, std::string token);

    // A new connection from `address`, heard from at once.
    void opened(int fd, std::string address, Instant now);

    // What has come of `fd`'s head so far, nothing at all on connecting;
    // returns those to close to make room, `fd` itself among them when it
    // is the worst.
    std::vector<int> heard(int fd, std::string_view head, Instant now);

    // `fd` is no longer at the door: its head is whole, or it has gone.
    void left(int fd);

    // The heads past their deadline, which leave the door; `next` is set to
    // the next deadline when it comes sooner.
    std::vector<int> expired(Instant now, Instant& next);

    bool holds(int fd) const { return heads_.count(fd) != 0; }
    int size() const { return static_cast<int>(heads_.size()); }

private:
    // The order in which heads make way: the greater goes first.
    enum class Promise { Token, Nothing, Stranger };  // may name the token; has sent nothing; cannot
    struct Head {
        std::string address;
        Instant opened;
        Instant deadline;
        Instant firstByte{};
        Promise promise = Promise::Nothing;
        bool known = false;  // has named the token
    };
    struct Strikes {
        int count = 0;
        Instant last;
    };

    // A copy of the address: the head it came from may be sent away.
    std::vector<int> makeRoom(std::string address, Instant now);
    int worst(const std::string* address, bool strangersOnly, bool reserveOnly, Instant now) const;
    int strikesOf(const std::string& address, Instant now) const;
    void sendAway(int fd, Instant now, std::vector<int>& gone);

    ShareLimits limits_;
    std::string token_;
    std::map<int, Head> heads_;
    std::map<std::string, Strikes> strikes_;
};

}  // namespace lexumo
