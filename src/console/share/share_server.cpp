#include "share_server.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "share_address.h"
#include "share_answer.h"
#include "share_door.h"
#include "share_frame.h"
#include "share_pace.h"
#include "share_page.h"
#include "share_request.h"
#include "share_token.h"

namespace lexumo {
namespace {

// The kernel keeps at most this much of a stream that a viewer does not
// read, so a stuck viewer stalls soon.
constexpr int SEND_BUFFER_BYTES = 16 * 1024;
// How long a client gets to read the end of its answer before the socket
// is closed under it.
constexpr auto LINGER = std::chrono::seconds(1);
// How long the share waits before accepting again when the process is out
// of descriptors.
constexpr auto ACCEPT_PAUSE = std::chrono::milliseconds(100);
// Connections accepted at one wake: the listening socket wakes the loop
// again for the rest, and the dropped ones are closed in between.
constexpr int ACCEPT_BATCH = 32;
// How long the viewers get to take the end event when the share stops.
constexpr auto PARTING = std::chrono::milliseconds(500);

std::string addressText(const sockaddr_storage& peer) {
    char text[INET6_ADDRSTRLEN] = "";
    if (peer.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&peer)->sin_addr, text, sizeof text);
    } else if (peer.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_addr, text, sizeof text);
    }
    return text;
}

// A socket listening at `address`, or -1; its port in `port`. Bound before
// the loop starts, so that it is whole before any request reaches it.
int listenAt(const ShareAddress& address, std::uint16_t& port) {
    sockaddr_storage socket{};
    socklen_t size = 0;
    auto* four = reinterpret_cast<sockaddr_in*>(&socket);
    auto* six = reinterpret_cast<sockaddr_in6*>(&socket);
    if (inet_pton(AF_INET, address.ip.c_str(), &four->sin_addr) == 1) {
        four->sin_family = AF_INET;
        four->sin_port = htons(address.port);
        size = sizeof *four;
    } else if (inet_pton(AF_INET6, address.ip.c_str(), &six->sin6_addr) == 1) {
        six->sin6_family = AF_INET6;
        six->sin6_port = htons(address.port);
        size = sizeof *six;
    } else {
        throw std::runtime_error("not a numeric address: " + address.ip);
    }
    const int fd = ::socket(socket.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        bind(fd, reinterpret_cast<sockaddr*>(&socket), size) != 0 || listen(fd, SOMAXCONN) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&socket), &size) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return -1;
    }
    port = ntohs(socket.ss_family == AF_INET ? four->sin_port : six->sin6_port);
    return fd;
}

// "address:port" as a browser writes the URL's host, and so its Host header.
std::string authorityOf(const ShareAddress& address, std::uint16_t port) {
    const std::string ip = urlAddress(address.ip).value_or(address.ip);
    const bool six = ip.find(':') != std::string::npos;
    return (six ? "[" + ip + "]" : ip) + ":" + std::to_string(port);
}

// What is known of the bytes sent on `fd` to a viewer: `unsent` are the
// share's own, the rest the kernel's.
Backlog backlogOf(int fd, bool unsent) {
    Backlog backlog{unsent, 0};
    int queued = 0;
    if (ioctl(fd, SIOCOUTQ, &queued) == 0) {
        backlog.waiting = backlog.waiting || queued > 0;
    }
    tcp_info info{};
    socklen_t size = sizeof info;
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0) {
        backlog.taken = info.tcpi_bytes_acked;
    }
    return backlog;
}

// One open stream.
struct Viewer {
    std::string id;  // the page's own, which its word that it is alive names
    std::shared_ptr<const ShareSnapshot> shown;  // the image last sent, none yet when null
    StreamPace pace;
    StallWatch watch;
    Instant aliveAt;
    Instant askedAt{};
};

// Where a connection stands: its head coming, its answer going out, its
// stream open, or its answer sent and the rest of what it sends read and
// dropped until it closes (closing a socket with unread bytes resets it,
// which can take the answer with it).
enum class Phase { Head, Answer, Stream, Linger };

struct Connection {
    Phase phase = Phase::Head;
    std::string address;
    std::string head;
    std::string out;   // not sent yet
    Instant since;     // when its phase began
    Instant deadline;  // for the answer to go out, for the linger to end
    std::unique_ptr<Viewer> viewer;
    // Closed at the end of the loop's step, so that its socket's number
    // is not taken again while the connections are gone through.
    bool dropped = false;
};

// What a stream is sent from: the newest image and whether the share has
// ended, taken under the lock once a turn of the loop.
struct Published {
    std::shared_ptr<const ShareSnapshot> latest;
    bool ended;
};

}  // namespace

struct ShareServer::State {
    ShareLimits limits;
    ShareEndpoint endpoint;
    std::string page;
    std::map<std::string, SharePageFile, std::less<>> files;  // by name
    std::string tableFull;
    int listening = -1;
    int epoll = -1;
    int wakeFd = -1;
    std::unique_ptr<ShareDoor> door;
    std::map<int, Connection> connections;  // by socket; only the loop's thread reads and writes them
    std::optional<Instant> acceptPaused;
    std::atomic<int> viewers = 0;
    std::thread loop;

    mutable std::mutex mutex;
    // The newest image, shared with the loop, which encodes it outside the lock.
    std::shared_ptr<const ShareSnapshot> latest = std::make_shared<ShareSnapshot>();
    bool ended = false;
    std::optional<Instant> stopBy;  // stopping: the loop ends once no stream is open or by then

    ~State();
    void wake() const;
    void run();
    Instant turn(Instant now, const Published& published);
    void acceptBatch(Instant now);
    void readHead(int fd, Connection& connection, Instant now);
    void answer(int fd, Connection& connection, const RequestVerdict& verdict, Instant now);
    void openStream(int fd, Connection& connection, std::string_view id, Instant now);
    bool noRoomFor(const std::string& address) const;
    void heardFrom(int fd, Connection& connection, std::uint32_t events, Instant now);
    void flush(int fd, Connection& connection, Instant now);
    Instant keepViewer(int fd, Connection& connection, const Published& published, Instant now);
    std::string asked(Viewer& viewer, Instant now) const;
    void finish(int fd, Connection& connection, Instant now);
    void keepAnswersWithin();
    void drop(int fd);
    void closeDropped();
};

ShareServer::State::~State() {
    for (const auto& [fd, connection] : connections) {
        close(fd);
    }
    for (const int fd : {listening, epoll, wakeFd}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

void ShareServer::State::wake() const {
    const std::uint64_t one = 1;
    (void)!write(wakeFd, &one, sizeof one);
}

void ShareServer::State::run() {
    epoll_event events[64];
    while (true) {
        Published published;
        std::optional<Instant> stopping;
        {
            const std::lock_guard lock(mutex);
            published = {latest, ended};
            stopping = stopBy;
        }
        const Instant now = Clock::now();
        if (stopping && (viewers == 0 || now >= *stopping)) {
            return;
        }
        const Instant next = std::min(turn(now, published), stopping.value_or(Instant::max()));
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
        const int count = epoll_wait(epoll, events, 64, static_cast<int>(std::clamp<long long>(left, 0, 60000)));
        const Instant woken = Clock::now();
        for (int i = 0; i < count; ++i) {
            const int fd = events[i].data.fd;
            if (fd == wakeFd) {
                std::uint64_t wakes = 0;
                (void)!read(wakeFd, &wakes, sizeof wakes);
            } else if (fd == listening) {
                acceptBatch(woken);
            } else if (const auto found = connections.find(fd); found != connections.end() && !found->second.dropped) {
                heardFrom(fd, found->second, events[i].events, woken);
            }
        }
        closeDropped();
    }
}

// Closes what is past its time and sends every stream what is due;
// returns when to look again.
Instant ShareServer::State::turn(Instant now, const Published& published) {
    Instant next = now + std::chrono::seconds(60);
    for (const int fd : door->expired(now, next)) {
        drop(fd);
    }
    if (acceptPaused && now >= *acceptPaused) {
        acceptPaused.reset();
        epoll_event interest{EPOLLIN, {.fd = listening}};
        epoll_ctl(epoll, EPOLL_CTL_MOD, listening, &interest);
    }
    if (acceptPaused) {
        next = std::min(next, *acceptPaused);
    }
    for (auto& [fd, connection] : connections) {
        if (connection.dropped || connection.phase == Phase::Head) {
            continue;
        }
        if (connection.phase == Phase::Stream) {
            next = std::min(next, keepViewer(fd, connection, published, now));
        } else if (now >= connection.deadline) {
            drop(fd);
        } else {
            next = std::min(next, connection.deadline);
        }
    }
    closeDropped();
    return next;
}

void ShareServer::State::acceptBatch(Instant now) {
    for (int accepted = 0; accepted < ACCEPT_BATCH; ++accepted) {
        sockaddr_storage peer{};
        socklen_t size = sizeof peer;
        const int fd =
            accept4(listening, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: the deadlines free some soon.
                acceptPaused = now + ACCEPT_PAUSE;
                epoll_event none{0, {.fd = listening}};
                epoll_ctl(epoll, EPOLL_CTL_MOD, listening, &none);
            }
            return;
        }
        Connection& connection = connections[fd];
        connection.address = addressText(peer);
        epoll_event interest{EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET, {.fd = fd}};
        epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &interest);
        door->opened(fd, connection.address, now);
        readHead(fd, connection, now);
    }
}

void ShareServer::State::heardFrom(int fd, Connection& connection, std::uint32_t events, Instant now) {
    if (connection.phase == Phase::Head) {
        readHead(fd, connection, now);
        return;
    }
    bool hungUp = (events & (EPOLLHUP | EPOLLERR)) != 0;
    if (events & (EPOLLIN | EPOLLRDHUP)) {
        char bytes[4096];
        ssize_t count;
        while ((count = recv(fd, bytes, sizeof bytes, 0)) > 0) {
        }
        // A client may close its side once it has asked and still read the answer.
        hungUp = hungUp || ((count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) &&
                            connection.phase != Phase::Answer);
    }
    if (hungUp) {
        drop(fd);
    } else if (events & EPOLLOUT) {
        flush(fd, connection, now);
    }
}

// Reads what has come of the head; a client may close its side once it
// has asked, and still read the answer.
void ShareServer::State::readHead(int fd, Connection& connection, Instant now) {
    bool closed = false;
    while (connection.head.size() <= MAX_HEADER_BYTES) {
        char bytes[MAX_HEADER_BYTES + 1];
        const ssize_t count = recv(fd, bytes, MAX_HEADER_BYTES + 1 - connection.head.size(), 0);
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        if (count <= 0) {
            closed = true;
            break;
        }
        connection.head.append(bytes, static_cast<std::size_t>(count));
    }
    const RequestVerdict verdict = readRequest(connection.head, endpoint);
    if (verdict.status != 0 || closed) {
        door->left(fd);
    }
    if (verdict.status != 0) {
        answer(fd, connection, verdict, now);
    } else if (closed) {
        drop(fd);
    } else {
        for (const int gone : door->heard(fd, connection.head, now)) {
            drop(gone);
        }
    }
}

void ShareServer::State::answer(int fd, Connection& connection, const RequestVerdict& verdict, Instant now) {
    const std::time_t date = std::time(nullptr);
    connection.phase = Phase::Answer;
    connection.since = now;
    connection.deadline = now + limits.stallTime;
    if (verdict.status != 200) {
        connection.out = refusalAnswer(verdict.status, verdict.headOnly, date);
    } else if (*verdict.route == ShareRoute::Events && !verdict.headOnly) {
        openStream(fd, connection, verdict.viewer, now);
    } else {
        const bool full = *verdict.route == ShareRoute::Page && noRoomFor(connection.address);
        switch (*verdict.route) {
        case ShareRoute::Page:
            connection.out = answerOf(full ? 503 : 200, "text/html; charset=utf-8", full ? tableFull : page,
                                      verdict.headOnly, date);
            break;
        case ShareRoute::File: {
            const SharePageFile& file = files.find(verdict.file)->second;
            connection.out = answerOf(200, file.contentType, file.body, verdict.headOnly, date);
            break;
        }
        case ShareRoute::Events:
            connection.out = streamHead(date);
            break;
        case ShareRoute::Alive:
            for (auto& [other, stream] : connections) {
                if (stream.viewer && !verdict.viewer.empty() && stream.viewer->id == verdict.viewer) {
                    stream.viewer->aliveAt = now;
                }
            }
            connection.out = aliveAnswer(date);
            break;
        }
    }
    keepAnswersWithin();
    if (!connection.dropped) {
        flush(fd, connection, now);
    }
}

// A stream for the page whose id is `id`; a stream it opened before goes,
// as the page has let it go.
void ShareServer::State::openStream(int fd, Connection& connection, std::string_view id, Instant now) {
    bool over;
    {
        const std::lock_guard lock(mutex);
        over = ended;
    }
    for (auto& [other, stream] : connections) {
        if (stream.viewer && !id.empty() && stream.viewer->id == id) {
            drop(other);
        }
    }
    if (over || noRoomFor(connection.address)) {
        connection.out = answerOf(503, "text/html; charset=utf-8", tableFull, false, std::time(nullptr));
        return;
    }
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &SEND_BUFFER_BYTES, sizeof SEND_BUFFER_BYTES);
    connection.phase = Phase::Stream;
    connection.since = now;
    connection.viewer = std::make_unique<Viewer>();
    connection.viewer->id = id;
    connection.viewer->aliveAt = now;
    connection.viewer->watch.progressAt = now;
    connection.out = streamHead(std::time(nullptr)) + "retry: 1000\n\n";
    ++viewers;
}

// No room for another viewer from `address`.
bool ShareServer::State::noRoomFor(const std::string& address) const {
    int all = 0;
    int there = 0;
    for (const auto& [fd, connection] : connections) {
        if (connection.viewer && !connection.dropped) {
            ++all;
            there += connection.address == address ? 1 : 0;
        }
    }
    return all >= limits.viewers || there >= limits.viewersPerAddress;
}

// Sends what the socket takes; an answer sent whole lingers.
void ShareServer::State::flush(int fd, Connection& connection, Instant now) {
    while (!connection.out.empty()) {
        const ssize_t sent = send(fd, connection.out.data(), connection.out.size(), MSG_NOSIGNAL);
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        if (sent < 0) {
            drop(fd);
            return;
        }
        connection.out.erase(0, static_cast<std::size_t>(sent));
    }
    if (connection.phase == Phase::Answer) {
        finish(fd, connection, now);
    }
}

// Sends the stream what its pace says is due, or closes it when it has
// stalled or its page has gone silent; returns when to look again.
Instant ShareServer::State::keepViewer(int fd, Connection& connection, const Published& published, Instant now) {
    Viewer& viewer = *connection.viewer;
    viewer.watch = watched(viewer.watch, backlogOf(fd, !connection.out.empty()), now);
    if (stalled(viewer.watch, now, limits) || now - viewer.aliveAt >= limits.aliveTime) {
        drop(fd);
        return now + limits.stallTime;
    }
    Instant due = std::min(viewer.watch.progressAt + limits.stallTime, viewer.aliveAt + limits.aliveTime);
    const ShareSnapshot& snapshot = *published.latest;
    while (connection.out.empty()) {
        const PaceDecision decision = nextStep(viewer.pace, now, snapshot.serial, published.ended, limits);
        viewer.pace = afterStep(viewer.pace, decision.step, now, snapshot.serial);
        switch (decision.step) {
        case StreamStep::End:
            connection.out = endEvent(snapshot.serial);
            break;
        case StreamStep::Frame:
            connection.out = asked(viewer, now) + frameEvent(snapshot, viewer.shown.get(), now);
            viewer.shown = published.latest;
            break;
        case StreamStep::Beat:
            connection.out = asked(viewer, now);
            if (connection.out.empty()) {
                connection.out = beatEvent();
            }
            break;
        case StreamStep::Wait:
            return std::min(due, decision.due);
        case StreamStep::Done:
            finish(fd, connection, now);
            return connection.deadline;
        }
        flush(fd, connection, now);
        if (connection.dropped) {
            return due;
        }
    }
    return due;
}

// A page whose clock runs slower than the host's (a throttled tab, a host
// under a faked clock) is asked before it is let go: from half the time it
// may stay silent, so that a slow answer still comes in time, at most once
// a beat interval. A page whose own word keeps up is never asked.
std::string ShareServer::State::asked(Viewer& viewer, Instant now) const {
    if (now - viewer.aliveAt < limits.aliveTime / 2 || now - viewer.askedAt < limits.beatInterval) {
        return {};
    }
    viewer.askedAt = now;
    return beatEvent(true);
}

// The answer has gone out: the socket lingers until the client closes.
void ShareServer::State::finish(int fd, Connection& connection, Instant now) {
    shutdown(fd, SHUT_WR);
    if (connection.viewer) {
        connection.viewer.reset();
        --viewers;
    }
    connection.phase = Phase::Linger;
    connection.since = now;
    connection.deadline = now + LINGER;
}

// Answers still going out, and lingering sockets, are kept to the
// connection limit: the oldest goes first.
void ShareServer::State::keepAnswersWithin() {
    std::vector<std::pair<Instant, int>> going;
    for (const auto& [fd, connection] : connections) {
        if (!connection.dropped && (connection.phase == Phase::Answer || connection.phase == Phase::Linger)) {
            going.emplace_back(connection.since, fd);
        }
    }
    if (static_cast<int>(going.size()) <= limits.connections) {
        return;
    }
    const auto excess = going.begin() + static_cast<long>(going.size()) - limits.connections;
    std::nth_element(going.begin(), excess, going.end());
    for (auto entry = going.begin(); entry != excess; ++entry) {
        drop(entry->second);
    }
}

void ShareServer::State::drop(int fd) {
    Connection& connection = connections.at(fd);
    if (connection.viewer && !connection.dropped) {
        --viewers;
    }
    connection.dropped = true;
}

void ShareServer::State::closeDropped() {
    std::erase_if(connections, [](const auto& entry) {
        if (entry.second.dropped) {
            close(entry.first);
        }
        return entry.second.dropped;
    });
}

ShareServer::ShareServer(const ShareAddress& address, const ShareLook& look, const ShareLimits& limits)
    : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.limits = limits;
    state.endpoint.token = newShareToken();
    state.door = std::make_unique<ShareDoor>(limits, state.endpoint.token);
    state.page = sharePage(state.endpoint.token);
    for (SharePageFile& file : sharePageFiles(look)) {
        state.files.emplace(file.name, std::move(file));
    }
    state.tableFull = tableFullPage(state.endpoint.token);
    std::uint16_t port = 0;
    state.listening = listenAt(address, port);
    if (state.listening < 0) {
        throw std::runtime_error("the share cannot listen at " + address.ip);
    }
    state.endpoint.authority = authorityOf(address, port);
    state.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    state.epoll = epoll_create1(EPOLL_CLOEXEC);
    epoll_event listen{EPOLLIN, {.fd = state.listening}};
    epoll_event wake{EPOLLIN, {.fd = state.wakeFd}};
    if (state.wakeFd < 0 || state.epoll < 0 || epoll_ctl(state.epoll, EPOLL_CTL_ADD, state.listening, &listen) != 0 ||
        epoll_ctl(state.epoll, EPOLL_CTL_ADD, state.wakeFd, &wake) != 0) {
        throw std::runtime_error("the share cannot watch its connections");
    }
    state.loop = std::thread([&state] { state.run(); });
}

ShareServer::~ShareServer() {
    State& state = *state_;
    {
        const std::lock_guard lock(state.mutex);
        state.ended = true;
        state.stopBy = Clock::now() + PARTING;
    }
    state.wake();
    state.loop.join();
}

std::string ShareServer::url() const {
    return "http://" + state_->endpoint.authority + "/S/" + state_->endpoint.token;
}

void ShareServer::publish(const View& view) {
    State& state = *state_;
    auto next = std::make_shared<ShareSnapshot>(snapshotOf(view, 0));
    std::shared_ptr<const ShareSnapshot> previous;  // freed after the lock is let go
    const std::lock_guard lock(state.mutex);
    if (state.ended) {
        return;
    }
    next->serial = state.latest->serial + 1;
    previous = std::exchange(state.latest, std::move(next));
    state.wake();
}

void ShareServer::end() {
    State& state = *state_;
    const std::lock_guard lock(state.mutex);
    state.ended = true;
    state.wake();
}

int ShareServer::viewerCount() const {
    return state_->viewers;
}

}  // namespace lexumo
