/*
 * Tracks the connections whose request head is still awaited and picks which must go when there
 * are too many or they take too long. It closes nothing itself: heard() and expired() return
 * descriptors whose entries are already erased, for the caller to act on. Each descriptor goes
 * through opened() before heard(), and the limits are applied only in heard(), which is also
 * called with an empty head. Strikes kept by address outlive the connections and weigh on later
 * choices.
 */
#include "share_door.h"

#include <algorithm>
#include <utility>

#include "share_request.h"

namespace lexumo {
namespace {

// How long an address counts the heads it was sent away: one that opens
// a connection for every one it loses keeps its count up.
constexpr auto STRIKE_MEMORY = std::chrono::seconds(10);
// The addresses remembered at most; past this the oldest are forgotten.
constexpr std::size_t REMEMBERED = 4096;

// The request target as far as it has come.
std::string_view targetSoFar(std::string_view head) {
    // "GET" yields nothing yet, "GET /ab" yields "/ab", and a space or carriage return ends the
    // target.
    const std::size_t space = head.find(' ');
    if (space == std::string_view::npos) {
        return {};
    }
    const std::string_view target = head.substr(space + 1);
    return target.substr(0, target.find_first_of(" \r"));
}

}  // namespace

ShareDoor::ShareDoor(const ShareLimits& limits, std::string token) : limits_(limits), token_(std::move(token)) {}

void ShareDoor::opened(int fd, std::string address, Instant now) {
    heads_[fd] = Head{std::move(address), now, now + limits_.requestTime};
}

std::vector<int> ShareDoor::heard(int fd, std::string_view head, Instant now) {
    Head& waiting = heads_.at(fd);
    if (head.empty()) {
        return makeRoom(waiting.address, now);
    }
    if (waiting.promise == Promise::Nothing) {
        waiting.firstByte = now;
    }
    waiting.promise = mayNameToken(head, token_) ? Promise::Token : Promise::Stranger;
    waiting.known = waiting.known || namesToken(targetSoFar(head), token_);
    // Both deadlines count from a fixed moment, so bytes that trickle in do not push them back.
    // Once known, a head stays known.
    waiting.deadline = waiting.known ? waiting.firstByte + limits_.headerTime : waiting.opened + limits_.requestTime;
    // The address is passed by value because makeRoom may erase this very entry; the list returned
    // can therefore include `fd`.
    return makeRoom(waiting.address, now);
}

void ShareDoor::left(int fd) {
    heads_.erase(fd);
}

std::vector<int> ShareDoor::expired(Instant now, Instant& next) {
    std::vector<int> gone;
    for (auto head = heads_.begin(); head != heads_.end();) {
        if (now >= head->second.deadline) {
            gone.push_back(head->first);
            head = heads_.erase(head);
        } else {
            // `next` is only ever lowered, so the caller's own bound holds when no head is due
            // sooner.
            next = std::min(next, head->second.deadline);
            ++head;
        }
    }
    std::erase_if(strikes_, [&](const auto& entry) { return now - entry.second.last >= STRIKE_MEMORY; });
    return gone;
}

// The per-address limits first, then the door's, then the reserve.
std::vector<int> ShareDoor::makeRoom(std::string address, Instant now) {
    const auto count = [&](auto&& counted) {
        return static_cast<int>(std::count_if(heads_.begin(), heads_.end(), counted));
    };
    const auto there = [&](const auto& entry) { return entry.second.address == address; };
    const auto strangerThere = [&](const auto& entry) { return there(entry) && !entry.second.known; };
    const auto unpromising = [](const auto& entry) { return entry.second.promise != Promise::Token; };
    // With 100 connections the reserve is 25: heads that do not promise the token may fill 75
    // places.
    const int reserve = limits_.connections / 4;
    std::vector<int> gone;
    // In each loop the filters given to worst() match what is counted, so every pass removes one
    // counted head.
    while (count(there) > limits_.headsPerAddress) {
        sendAway(worst(&address, false, false, now), now, gone);
    }
    while (count(strangerThere) > limits_.strangersPerAddress) {
        sendAway(worst(&address, true, false, now), now, gone);
    }
    while (size() > limits_.connections) {
        sendAway(worst(nullptr, false, false, now), now, gone);
    }
    while (count(unpromising) > limits_.connections - reserve) {
        sendAway(worst(nullptr, false, true, now), now, gone);
    }
    return gone;
}

// The head to go first, of `address` or of all, of strangers only or of
// those that keep out of the reserve only.
int ShareDoor::worst(const std::string* address, bool strangersOnly, bool reserveOnly, Instant now) const {
    std::map<std::string_view, int> perAddress;
    for (const auto& [fd, head] : heads_) {
        ++perAddress[head.address];
    }
    int chosen = -1;
    std::tuple<int, int, int> chosenRank{-1, -1, -1};
    Instant chosenOpened{};
    for (const auto& [fd, head] : heads_) {
        if ((address != nullptr && head.address != *address) || (strangersOnly && head.known) ||
            (reserveOnly && head.promise == Promise::Token)) {
            continue;
        }
        // Strikes outweigh crowding, and crowding outweighs promise: an address with one strike
        // and one head loses it before an address with no strikes and five. Equal ranks give up
        // the oldest.
        const std::tuple rank{strikesOf(head.address, now), perAddress[head.address], static_cast<int>(head.promise)};
        if (rank > chosenRank || (rank == chosenRank && head.opened < chosenOpened)) {
            chosen = fd;
            chosenRank = rank;
            chosenOpened = head.opened;
        }
    }
    return chosen;
}

int ShareDoor::strikesOf(const std::string& address, Instant now) const {
    const auto found = strikes_.find(address);
    return found == strikes_.end() || now - found->second.last >= STRIKE_MEMORY ? 0 : found->second.count;
}

void ShareDoor::sendAway(int fd, Instant now, std::vector<int>& gone) {
    const auto head = heads_.find(fd);
    if (strikes_.size() >= REMEMBERED && strikes_.count(head->second.address) == 0) {
        strikes_.erase(std::min_element(strikes_.begin(), strikes_.end(), [](const auto& a, const auto& b) {
            return a.second.last < b.second.last;
        }));
    }
    Strikes& strikes = strikes_[head->second.address];
    // strikesOf must run before `last` is renewed, or a lapsed count would revive. Strikes at 0 s
    // and 8 s make 2; the next at 19 s starts again at 1.
    strikes.count = strikesOf(head->second.address, now) + 1;
    strikes.last = now;
    // Erased only now, as the address above is read from this entry.
    heads_.erase(head);
    gone.push_back(fd);
}

}  // namespace lexumo
