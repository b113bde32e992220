/*
 * Tests which connections ShareDoor keeps when there are more than it has room for, and when it
 * gives up on slow ones. Connections are plain numbers and time is passed in, so no socket or real
 * clock is involved. Each test calls opened() and then heard() with the bytes so far, empty at
 * first; heard() returns the connections to be closed, and expired() those past their deadline. A
 * stranger is a connection that has not yet named the token; one that has is a head, with limits
 * of its own.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "console/share/share_door.h"

namespace lexumo {
namespace {

using namespace std::chrono_literals;

const std::string TOKEN = "abcdefghijklmnopqrstuvwxyz";
const Instant T0 = Instant{} + 1000s;

std::string address(int n) {
    return "10.0." + std::to_string(n / 250) + "." + std::to_string(1 + n % 250);
}

// Connections that an attacker opens again as soon as the door sends
// them away, each from its own address, on a fake clock.
class Flood {
public:
    // Connection i comes from address i / perAddress, so 300 connections at 9 each use the numbers
    // 0 to 33, which are 34 addresses.
    Flood(ShareDoor& door, int count, int perAddress) : door_(door), perAddress_(perAddress) {
        for (int i = 0; i < count; ++i) {
            open(i, T0);
        }
    }

    // Reopens `count` of those sent away, spread over `span` from `from`.
    void churn(int count, Instant from, Duration span) {
        // Reopenings are evenly spaced, 5000 over 1 s being one each 200 µs. The loop ends early
        // once nobody is waiting to return; open() may add to the queue while it runs.
        for (int i = 0; i < count && !lost_.empty(); ++i) {
            const int which = lost_.front();
            lost_.pop_front();
            open(which, from + span * i / count);
        }
    }

private:
    // Each reopening gets a new descriptor number but keeps its index, and with it its address, so
    // limits per address still apply to it.
    void open(int which, Instant at) {
        const int fd = nextFd_++;
        fdOwner_[fd] = which;
        door_.opened(fd, address(which / perAddress_), at);
        for (const int gone : door_.heard(fd, "", at)) {
            lost(gone);
        }
    }
    void lost(int fd) {
        // The door may also send away a connection that the flood does not own, such as the phone;
        // that one must not be reopened here.
        if (const auto owner = fdOwner_.find(fd); owner != fdOwner_.end()) {
            lost_.push_back(owner->second);
        }
    }

    ShareDoor& door_;
    int perAddress_;
    int nextFd_ = 1;
    std::map<int, int> fdOwner_;
    std::deque<int> lost_;
};

// Beyond the numbers a Flood hands out: 300 openings and three churns of up to 5000 stay below
// 15301.
constexpr int PHONE = 100000;

TEST(ShareDoor, IdleStrangersReopeningAtOnceDoNotPushOutAPhoneThatIsSlowToAsk) {
    struct Case {
        const char* what;
        int attackers;
        int perAddress;
    };
    for (const Case c : {Case{"from 300 addresses", 300, 1}, Case{"from 34 addresses", 300, 9}}) {
        ShareDoor door(ShareLimits{}, TOKEN);
        Flood flood(door, c.attackers, c.perAddress);
        flood.churn(5000, T0, 1s);
        door.opened(PHONE, "192.168.1.50", T0 + 1s);
        door.heard(PHONE, "", T0 + 1s);
        // The phone asks 100 ms after connecting, while the flood goes on.
        flood.churn(5000, T0 + 1s, 100ms);
        ASSERT_TRUE(door.holds(PHONE)) << c.what;
        // The head is left unfinished on purpose: naming the token must be enough to keep the
        // place during the next churn.
        door.heard(PHONE, "GET /S/" + TOKEN + " HTTP/1.1\r\nHo", T0 + 1100ms);
        flood.churn(5000, T0 + 1100ms, 100ms);
        EXPECT_TRUE(door.holds(PHONE)) << c.what;
        EXPECT_LE(door.size(), ShareLimits{}.connections) << c.what;
    }
}

TEST(ShareDoor, OneAddressHoldsFewHeadsTokenOrNot) {
    const ShareLimits limits;
    ShareDoor door(limits, TOKEN);
    // Without its blank line the head never completes, so each connection goes on counting against
    // its address.
    const std::string head = "GET /S/" + TOKEN + " HTTP/1.1\r\nX-Slow: a";
    door.opened(PHONE, "192.168.1.50", T0);
    door.heard(PHONE, head, T0);
    std::vector<int> gone;
    for (int fd = 1; fd <= 200; ++fd) {
        door.opened(fd, "192.168.1.66", T0 + fd * 1ms);
        for (const int away : door.heard(fd, head, T0 + fd * 1ms)) {
            gone.push_back(away);
        }
    }
    // The second address keeps its full allowance of heads, and the phone at the other address is
    // the one more.
    EXPECT_EQ(door.size(), limits.headsPerAddress + 1);
    EXPECT_TRUE(door.holds(PHONE));
    EXPECT_TRUE(door.holds(200));  // the oldest went first
    EXPECT_EQ(gone.front(), 1);
}

TEST(ShareDoor, StrangersOfOneAddressMakeWayForItsNext) {
    const ShareLimits limits;
    ShareDoor door(limits, TOKEN);
    // Six more than fit, so numbers 1 to 6 must have gone and 7 to last remain; the checks below
    // look at both sides of that edge.
    const int last = limits.strangersPerAddress + 6;
    for (int fd = 1; fd <= last; ++fd) {
        door.opened(fd, "192.168.1.66", T0 + fd * 1ms);
        door.heard(fd, "", T0 + fd * 1ms);
    }
    EXPECT_EQ(door.size(), limits.strangersPerAddress);
    EXPECT_TRUE(door.holds(last));
    EXPECT_TRUE(door.holds(last - limits.strangersPerAddress + 1));
    EXPECT_FALSE(door.holds(last - limits.strangersPerAddress));
}

TEST(ShareDoor, EveryHeadHasADeadlineFromItsFirstByte) {
    const ShareLimits limits;
    struct Case {
        const char* what;
        std::string head;
        Duration firstByte;  // after connecting
        Duration lastsFor;   // after connecting
    };
    // Naming the whole token moves the deadline from requestTime after connecting to headerTime
    // after the first byte. A partial token does not, so "GET /S/abc" still ends at requestTime.
    const Case cases[] = {
        {"a stranger that sends nothing", "", 0s, limits.requestTime},
        {"a stranger that trickles", "GET /favicon", 1s, limits.requestTime},
        {"a head that names the token", "GET /S/" + TOKEN, 1s, 1s + limits.headerTime},
        {"a head that has not named all of it yet", "GET /S/abc", 500ms, limits.requestTime},
    };
    for (const Case& c : cases) {
        ShareDoor door(limits, TOKEN);
        door.opened(1, "192.168.1.50", T0);
        door.heard(1, "", T0);
        if (!c.head.empty()) {
            door.heard(1, c.head.substr(0, 1), T0 + c.firstByte);
            // More bytes do not move the deadline.
            door.heard(1, c.head, T0 + c.firstByte + 400ms);
        }
        // Starts at the far end so that expired() can bring it down to the nearest deadline. A
        // millisecond before that nothing is returned; at the deadline itself the connection is.
        Instant next = Instant::max();
        EXPECT_TRUE(door.expired(T0 + c.lastsFor - 1ms, next).empty()) << c.what;
        EXPECT_EQ(next, T0 + c.lastsFor) << c.what;
        EXPECT_EQ(door.expired(T0 + c.lastsFor, next), std::vector<int>{1}) << c.what;
        EXPECT_EQ(door.size(), 0) << c.what;
    }
}

TEST(ShareDoor, StrangersKeepOutOfTheReserve) {
    const ShareLimits limits;
    ShareDoor door(limits, TOKEN);
    for (int fd = 1; fd <= 300; ++fd) {
        door.opened(fd, address(fd), T0);
        door.heard(fd, "", T0);
        // The door may have turned this one away on opening, and bytes must not be fed for a
        // connection it no longer holds.
        if (door.holds(fd)) {
            door.heard(fd, "GET /index.html", T0);
        }
    }
    // A quarter of the places is kept back from strangers, whichever addresses they come from.
    EXPECT_EQ(door.size(), limits.connections - limits.connections / 4);
    for (int fd = 301; fd <= 310; ++fd) {
        door.opened(fd, address(fd), T0 + 1ms);
        door.heard(fd, "", T0 + 1ms);
        // Five letters that agree with the token are enough to be let into the reserve, before the
        // rest has arrived.
        door.heard(fd, "GET /S/" + TOKEN.substr(0, 5), T0 + 1ms);
        EXPECT_TRUE(door.holds(fd));
    }
}

}  // namespace
}  // namespace lexumo
