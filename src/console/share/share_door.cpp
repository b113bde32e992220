#include "share_door.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <stdexcept>
#include <thread>
#include <utility>

#include "share_answer.h"
#include "share_request.h"

namespace lexumo {
namespace {

// How long a refused client gets to read its answer before the socket is
// closed under it.
constexpr auto LINGER = std::chrono::seconds(1);

// A connection whose head has not come whole yet.
struct Waiting {
    sockaddr_storage peer{};
    socklen_t size = 0;
    std::string address;
    Instant opened;
    Instant deadline;
    bool known = false;  // has named the token
};

std::string addressOf(const sockaddr_storage& peer) {
    char text[INET6_ADDRSTRLEN] = "";
    if (peer.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&peer)->sin_addr, text, sizeof text);
    } else if (peer.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_addr, text, sizeof text);
    }
    return text;
}

}  // namespace

struct ShareDoor::State {
    int listening;
    std::string token;
    ShareLimits limits;
    Handover handover;
    int epoll = -1;
    int stopFd = -1;
    std::map<int, Waiting> waiting;  // by socket
    std::map<int, Instant> closing;  // answered, read and dropped until the client closes or the linger ends
    std::thread thread;

    ~State();
    void run();
    Instant expire(Instant now);
    void acceptAll();
    void admit(int fd, Waiting connection);
    int oldestStranger(const std::string* address) const;
    void look(int fd);
    void refuse(int fd, int status);
    void drain(int fd);
    void drop(int fd);
};

ShareDoor::State::~State() {
    for (const auto& [fd, connection] : waiting) {
        close(fd);
    }
    for (const auto& [fd, until] : closing) {
        close(fd);
    }
    for (const int fd : {listening, epoll, stopFd}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

void ShareDoor::State::run() {
    epoll_event events[64];
    while (true) {
        const Instant now = Clock::now();
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(expire(now) - now).count();
        const int count = epoll_wait(epoll, events, 64, static_cast<int>(std::clamp<long long>(left, 0, 60000)));
        for (int i = 0; i < count; ++i) {
            const int fd = events[i].data.fd;
            if (fd == stopFd) {
                return;
            }
            if (fd == listening) {
                acceptAll();
            } else if (waiting.count(fd) != 0) {
                look(fd);
            } else if (closing.count(fd) != 0) {
                drain(fd);
            }
        }
    }
}

// Closes what is past its time; returns the next deadline.
Instant ShareDoor::State::expire(Instant now) {
    Instant next = now + std::chrono::seconds(60);
    for (auto entry = waiting.begin(); entry != waiting.end();) {
        const auto [fd, deadline] = std::pair{entry->first, entry->second.deadline};
        ++entry;
        if (now >= deadline) {
            drop(fd);
        } else {
            next = std::min(next, deadline);
        }
    }
    for (auto entry = closing.begin(); entry != closing.end();) {
        if (now >= entry->second) {
            close(entry->first);
            entry = closing.erase(entry);
        } else {
            next = std::min(next, entry->second);
            ++entry;
        }
    }
    return next;
}

void ShareDoor::State::acceptAll() {
    while (true) {
        Waiting connection;
        connection.size = sizeof connection.peer;
        const int fd = accept4(listening, reinterpret_cast<sockaddr*>(&connection.peer), &connection.size,
                               SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        connection.address = addressOf(connection.peer);
        connection.opened = Clock::now();
        connection.deadline = connection.opened + limits.requestTime;
        admit(fd, std::move(connection));
    }
}

// Makes room for a new connection: the oldest stranger of its address
// goes when the address has too many, the oldest stranger of all when the
// door is full, the new one itself when everyone waiting has named the
// token.
void ShareDoor::State::admit(int fd, Waiting connection) {
    const std::string address = connection.address;
    waiting.emplace(fd, std::move(connection));
    epoll_event interest{EPOLLIN | EPOLLRDHUP | EPOLLET, {.fd = fd}};
    epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &interest);
    const auto strangersThere = std::count_if(waiting.begin(), waiting.end(), [&](const auto& entry) {
        return !entry.second.known && entry.second.address == address;
    });
    if (strangersThere > limits.strangersPerAddress) {
        drop(oldestStranger(&address));
    }
    if (static_cast<int>(waiting.size()) > limits.connections) {
        const int oldest = oldestStranger(nullptr);
        drop(oldest >= 0 ? oldest : fd);
    }
    if (waiting.count(fd) != 0) {
        look(fd);
    }
}

// The stranger waiting longest, of `address` or of all; -1 for none.
int ShareDoor::State::oldestStranger(const std::string* address) const {
    int oldest = -1;
    Instant since = Instant::max();
    for (const auto& [fd, connection] : waiting) {
        if (!connection.known && (address == nullptr || connection.address == *address) &&
            connection.opened < since) {
            oldest = fd;
            since = connection.opened;
        }
    }
    return oldest;
}

// Reads what has come of the head without taking it, so that the web
// server reads it all again once the head is whole.
void ShareDoor::State::look(int fd) {
    char bytes[MAX_HEADER_BYTES + 1];
    const ssize_t count = recv(fd, bytes, sizeof bytes, MSG_PEEK);
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;
    }
    if (count <= 0) {
        drop(fd);
        return;
    }
    const HeadVerdict verdict = judgeHead(std::string_view(bytes, static_cast<std::size_t>(count)));
    Waiting& connection = waiting.at(fd);
    if (!connection.known && namesToken(verdict.target, token)) {
        connection.known = true;
        connection.deadline = connection.opened + limits.headerTime;
    }
    if (verdict.status == 200) {
        const Waiting whole = std::move(connection);
        waiting.erase(fd);
        epoll_ctl(epoll, EPOLL_CTL_DEL, fd, nullptr);
        handover(fd, whole.peer, whole.size);
    } else if (verdict.status != 0) {
        refuse(fd, verdict.status);
    }
}

void ShareDoor::State::refuse(int fd, int status) {
    const std::string answer = refusalAnswer(status, std::time(nullptr));
    (void)!send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    shutdown(fd, SHUT_WR);
    waiting.erase(fd);
    if (static_cast<int>(closing.size()) >= limits.connections) {
        close(fd);
        return;
    }
    // Closing a socket with unread bytes resets it, which can take the
    // answer with it: the rest of the request is read and dropped first.
    closing.emplace(fd, Clock::now() + LINGER);
    drain(fd);
}

void ShareDoor::State::drain(int fd) {
    char bytes[16384];
    ssize_t count;
    while ((count = recv(fd, bytes, sizeof bytes, 0)) > 0) {
    }
    if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
        close(fd);
        closing.erase(fd);
    }
}

void ShareDoor::State::drop(int fd) {
    close(fd);
    waiting.erase(fd);
}

ShareDoor::ShareDoor(int listening, std::string token, const ShareLimits& limits, Handover handover)
    : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.listening = listening;
    state.token = std::move(token);
    state.limits = limits;
    state.handover = std::move(handover);
    state.epoll = epoll_create1(EPOLL_CLOEXEC);
    state.stopFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event listen{EPOLLIN, {.fd = listening}};
    epoll_event stop{EPOLLIN, {.fd = state.stopFd}};
    if (state.epoll < 0 || state.stopFd < 0 || epoll_ctl(state.epoll, EPOLL_CTL_ADD, listening, &listen) != 0 ||
        epoll_ctl(state.epoll, EPOLL_CTL_ADD, state.stopFd, &stop) != 0) {
        throw std::runtime_error("the share cannot watch its connections");
    }
    state.thread = std::thread([&state] { state.run(); });
}

ShareDoor::~ShareDoor() {
    const std::uint64_t one = 1;
    (void)!write(state_->stopFd, &one, sizeof one);
    state_->thread.join();
}

}  // namespace lexumo
