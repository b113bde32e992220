#include "share_server.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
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
// read, so a stuck viewer stalls soon and is dropped.
constexpr int SEND_BUFFER_BYTES = 16 * 1024;
// MHD's memory for one connection: the request's headers and the output
// being written.
constexpr std::size_t CONNECTION_MEMORY = 24 * 1024;
constexpr std::size_t STREAM_BLOCK = 4 * 1024;

// One open stream.
struct Viewer {
    MHD_Connection* connection;
    std::string address;
    ShareSnapshot shown{};  // only MHD's thread reads and writes it
    bool hasShown = false;
    StreamPace pace;
    StallWatch watch;
    bool suspended = false;
    bool dropped = false;  // to be closed at its next turn
    std::string pending;   // the part of an event MHD has not taken yet
};

std::string addressText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    } else if (address->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    }
    return text;
}

void addSafetyHeaders(MHD_Response* response, const char* type) {
    MHD_add_response_header(response, "Content-Type", type);
    for (const HeaderField& field : SAFETY_HEADERS) {
        MHD_add_response_header(response, field.name, field.value);
    }
}

MHD_Response* fixedResponse(const std::string& body, const char* type) {
    MHD_Response* response =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_PERSISTENT);
    if (response == nullptr) {
        throw std::runtime_error("the share cannot prepare its pages");
    }
    addSafetyHeaders(response, type);
    // One request a connection: each comes through the door.
    MHD_add_response_header(response, "Connection", "close");
    return response;
}

// A socket listening at `address`, or -1; its port in `port`. Bound before
// the server starts, so that it is whole before any request reaches it.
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

bool hungUp(int fd) {
    pollfd peer{fd, POLLRDHUP, 0};
    return poll(&peer, 1, 0) > 0;
}

// What the kernel says of the bytes sent on `fd` to a viewer.
Backlog backlogOf(int fd) {
    Backlog backlog;
    int queued = 0;
    if (ioctl(fd, SIOCOUTQ, &queued) == 0) {
        backlog.waiting = queued > 0;
    }
    tcp_info info{};
    socklen_t size = sizeof info;
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0) {
        backlog.taken = info.tcpi_bytes_acked;
    }
    return backlog;
}

}  // namespace

struct ShareServer::State {
    ShareLimits limits;
    ShareEndpoint endpoint;
    std::string page;
    std::vector<SharePageFile> files;
    std::string tableFull;
    std::map<int, std::string> refusals;  // status -> body
    std::map<int, MHD_Response*> responses;
    MHD_Response* pageResponse = nullptr;
    std::map<std::string, MHD_Response*, std::less<>> fileResponses;  // by name
    MHD_Response* tableFullResponse = nullptr;
    MHD_Daemon* daemon = nullptr;
    std::unique_ptr<ShareDoor> door;

    mutable std::mutex mutex;
    std::condition_variable noViewers;
    // Wakes the keeper: an eventfd, so that its waits are polls like the
    // front ends' and follow the same clock.
    int wakeFd = -1;
    void wake() const;
    void sleepUntil(std::unique_lock<std::mutex>& lock, Instant until) const;
    // The newest image, shared with the streams that encode it, so that
    // neither the game's thread nor MHD's copies it under the lock.
    std::shared_ptr<const ShareSnapshot> latest = std::make_shared<ShareSnapshot>();
    bool ended = false;
    std::map<MHD_Connection*, int> sockets;
    std::map<MHD_Connection*, std::unique_ptr<Viewer>> viewers;
    bool stopping = false;
    std::thread keeper;

    ~State();
    void prepare(const ShareLook& look);
    void start(int listening);
    MHD_Result answer(MHD_Connection* connection, const char* url, const char* method, const char* version,
                      void** request);
    bool noRoomFor(const std::string& address) const;
    MHD_Result openStream(MHD_Connection* connection, const std::string& address, void** request);
    ssize_t stream(Viewer& viewer, char* buffer, std::size_t room);
    std::optional<std::string> nextEvent(Viewer& viewer);
    void closed(MHD_Connection* connection, void** request);
    void linkChanged(MHD_Connection* connection, MHD_ConnectionNotificationCode code);
    void keep();
    Instant keepViewer(MHD_Connection* connection, Viewer& viewer, Instant now,
                       std::vector<MHD_Connection*>& resumed);
    void resume(std::unique_lock<std::mutex>& lock, std::vector<MHD_Connection*>& connections);
};

namespace {

MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                     const char* version, const char*, std::size_t*, void** request) {
    return static_cast<ShareServer::State*>(cls)->answer(connection, url, method, version, request);
}

void onCompleted(void* cls, MHD_Connection* connection, void** request, MHD_RequestTerminationCode) {
    static_cast<ShareServer::State*>(cls)->closed(connection, request);
}

void onLink(void* cls, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
    static_cast<ShareServer::State*>(cls)->linkChanged(connection, code);
}

struct StreamCall {
    ShareServer::State* state;
    Viewer* viewer;
};

ssize_t onStream(void* cls, std::uint64_t, char* buffer, std::size_t room) {
    auto* call = static_cast<StreamCall*>(cls);
    return call->state->stream(*call->viewer, buffer, room);
}

void freeStreamCall(void* cls) {
    delete static_cast<StreamCall*>(cls);
}

struct HeaderTally {
    std::size_t bytes = 0;
    bool body = false;
    int hosts = 0;
};

MHD_Result countHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto* tally = static_cast<HeaderTally*>(cls);
    const std::size_t valueLength = value ? std::strlen(value) : 0;
    tally->bytes += std::strlen(key) + valueLength + 4;  // ": " and the line end
    tally->hosts += strcasecmp(key, "Host") == 0 ? 1 : 0;
    if (strcasecmp(key, "Transfer-Encoding") == 0 ||
        (strcasecmp(key, "Content-Length") == 0 && value && std::strspn(value, "0 \t") != valueLength)) {
        tally->body = true;
    }
    return MHD_YES;
}

// "address:port" as a browser writes the URL's host, and so its Host header.
std::string authorityOf(const ShareAddress& address, std::uint16_t port) {
    const std::string ip = urlAddress(address.ip).value_or(address.ip);
    const bool six = ip.find(':') != std::string::npos;
    return (six ? "[" + ip + "]" : ip) + ":" + std::to_string(port);
}

}  // namespace

void ShareServer::State::wake() const {
    const std::uint64_t one = 1;
    (void)!write(wakeFd, &one, sizeof one);
}

// Also wakes when a viewer hangs up, so that a phone that reloads finds
// its old stream gone.
void ShareServer::State::sleepUntil(std::unique_lock<std::mutex>& lock, Instant until) const {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    std::vector<pollfd> watched{{wakeFd, POLLIN, 0}};
    for (const auto& [connection, viewer] : viewers) {
        if (const auto socket = sockets.find(connection); socket != sockets.end() && !viewer->dropped) {
            watched.push_back({socket->second, POLLRDHUP, 0});
        }
    }
    lock.unlock();
    if (poll(watched.data(), watched.size(), static_cast<int>(std::clamp<long long>(left, 0, 60000))) > 0 &&
        watched[0].revents != 0) {
        std::uint64_t count = 0;
        (void)!read(wakeFd, &count, sizeof count);
    }
    lock.lock();
}

ShareServer::State::~State() {
    if (wakeFd >= 0) {
        close(wakeFd);
    }
    for (MHD_Response* response : {pageResponse, tableFullResponse}) {
        if (response) {
            MHD_destroy_response(response);
        }
    }
    for (auto& [name, response] : fileResponses) {
        MHD_destroy_response(response);
    }
    for (auto& [status, response] : responses) {
        MHD_destroy_response(response);
    }
}

// Everything the server answers with, made before it listens.
void ShareServer::State::prepare(const ShareLook& look) {
    page = sharePage(endpoint.token);
    files = sharePageFiles(look);
    tableFull = tableFullPage(endpoint.token);
    pageResponse = fixedResponse(page, "text/html; charset=utf-8");
    for (const SharePageFile& file : files) {
        fileResponses[file.name] = fixedResponse(file.body, std::string(file.contentType).c_str());
    }
    tableFullResponse = fixedResponse(tableFull, "text/html; charset=utf-8");
    for (const int status : {400, 403, 404, 405, 413, 421, 431}) {
        refusals[status] = std::string(reasonOf(status)) + "\n";
        MHD_Response* response = fixedResponse(refusals[status], "text/plain; charset=utf-8");
        if (status == 405) {
            MHD_add_response_header(response, "Allow", "GET");
        }
        responses[status] = response;
    }
}

// MHD reads only what the door hands it; its connection limit stays
// above the door's, as the door keeps strangers out itself.
void ShareServer::State::start(int listening) {
    const auto timeout = static_cast<unsigned>(
        std::max<long>(1, std::chrono::duration_cast<std::chrono::seconds>(limits.stallTime).count()));
    daemon = MHD_start_daemon(
        MHD_USE_NO_LISTEN_SOCKET | MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr,
        &onRequest, this, MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(2 * limits.connections),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, CONNECTION_MEMORY, MHD_OPTION_CONNECTION_TIMEOUT, timeout,
        MHD_OPTION_NOTIFY_COMPLETED, &onCompleted, this, MHD_OPTION_NOTIFY_CONNECTION, &onLink, this,
        MHD_OPTION_END);
    if (daemon == nullptr) {
        close(listening);
        throw std::runtime_error("the share cannot serve at " + endpoint.authority);
    }
    door = std::make_unique<ShareDoor>(listening, endpoint.token, limits,
                                       [this](int fd, const sockaddr_storage& peer, socklen_t size) {
                                           // MHD closes the socket when it cannot take it.
                                           MHD_add_connection(daemon, fd, reinterpret_cast<const sockaddr*>(&peer),
                                                              size);
                                       });
}

MHD_Result ShareServer::State::answer(MHD_Connection* connection, const char* url, const char* method,
                                      const char* version, void** request) {
    if (*request != nullptr) {
        return MHD_NO;  // a body the first call already refused
    }
    HeaderTally tally;
    tally.bytes = std::strlen(method) + std::strlen(url) + std::strlen(version) + 4;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, &countHeader, &tally);
    const char* host = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Host");
    const char* origin = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Origin");
    ShareRequest asked{method, url, std::nullopt, std::nullopt, tally.body, tally.bytes, tally.hosts > 1};
    if (host) {
        asked.host = host;
    }
    if (origin) {
        asked.origin = origin;
    }
    const ShareVerdict verdict = classifyRequest(asked, endpoint);
    if (verdict.status != 200) {
        return MHD_queue_response(connection, static_cast<unsigned>(verdict.status), responses.at(verdict.status));
    }
    const MHD_ConnectionInfo* client = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    const std::string address = client ? addressText(client->client_addr) : std::string();
    switch (*verdict.route) {
    case ShareRoute::Page: {
        std::unique_lock lock(mutex);
        const bool full = noRoomFor(address);
        lock.unlock();
        return MHD_queue_response(connection, full ? 503 : 200, full ? tableFullResponse : pageResponse);
    }
    case ShareRoute::File:
        return MHD_queue_response(connection, 200, fileResponses.find(verdict.file)->second);
    case ShareRoute::Events:
        return openStream(connection, address, request);
    }
    return MHD_NO;
}

// No room for another viewer from `address`. Under the lock.
bool ShareServer::State::noRoomFor(const std::string& address) const {
    const auto sameAddress = std::count_if(viewers.begin(), viewers.end(),
                                           [&](const auto& entry) { return entry.second->address == address; });
    return static_cast<int>(viewers.size()) >= limits.viewers || sameAddress >= limits.viewersPerAddress;
}

MHD_Result ShareServer::State::openStream(MHD_Connection* connection, const std::string& address,
                                          void** request) {
    std::unique_lock lock(mutex);
    if (stopping || ended || noRoomFor(address)) {
        lock.unlock();
        return MHD_queue_response(connection, 503, tableFullResponse);
    }
    auto viewer = std::make_unique<Viewer>();
    viewer->connection = connection;
    viewer->address = address;
    viewer->watch.progressAt = Clock::now();
    viewer->pending = "retry: 1000\n\n";
    MHD_Response* response = MHD_create_response_from_callback(
        MHD_SIZE_UNKNOWN, STREAM_BLOCK, &onStream, new StreamCall{this, viewer.get()}, &freeStreamCall);
    if (response == nullptr) {
        return MHD_NO;
    }
    addSafetyHeaders(response, "text/event-stream");
    *request = viewer.get();
    viewers.emplace(connection, std::move(viewer));
    lock.unlock();
    const MHD_Result queued = MHD_queue_response(connection, 200, response);
    MHD_destroy_response(response);
    return queued;
}

// Called by MHD whenever the viewer's socket can take more. The event is
// chosen under the lock and encoded outside it.
ssize_t ShareServer::State::stream(Viewer& viewer, char* buffer, std::size_t room) {
    if (viewer.pending.empty()) {
        std::optional<std::string> event = nextEvent(viewer);
        if (!event) {
            return viewer.pace.endSent ? MHD_CONTENT_READER_END_OF_STREAM : 0;
        }
        if (event->empty()) {
            return MHD_CONTENT_READER_END_WITH_ERROR;
        }
        viewer.pending = std::move(*event);
    }
    const std::size_t taken = std::min(room, viewer.pending.size());
    std::memcpy(buffer, viewer.pending.data(), taken);
    viewer.pending.erase(0, taken);
    return static_cast<ssize_t>(taken);
}

// The viewer's next event as its pace has it; an empty text for a dropped
// viewer. Nothing when there is nothing to send: the stream is then
// suspended until the keeper resumes it.
std::optional<std::string> ShareServer::State::nextEvent(Viewer& viewer) {
    std::unique_lock lock(mutex);
    if (viewer.dropped) {
        return std::string();
    }
    const Instant now = Clock::now();
    const std::shared_ptr<const ShareSnapshot> snapshot = latest;
    const StreamStep step = nextStep(viewer.pace, now, snapshot->serial, ended, limits).step;
    viewer.pace = afterStep(viewer.pace, step, now, snapshot->serial);
    switch (step) {
    case StreamStep::End:
        return endEvent(snapshot->serial);
    case StreamStep::Frame: {
        lock.unlock();
        std::string event = frameEvent(*snapshot, viewer.hasShown ? &viewer.shown : nullptr, now);
        viewer.shown = *snapshot;
        viewer.hasShown = true;
        return event;
    }
    case StreamStep::Beat:
        return beatEvent();
    case StreamStep::Wait:
        viewer.suspended = true;
        MHD_suspend_connection(viewer.connection);
        wake();  // the keeper resumes it when it is due
        return std::nullopt;
    case StreamStep::Done:
        break;
    }
    return std::nullopt;
}

void ShareServer::State::closed(MHD_Connection* connection, void** request) {
    const std::lock_guard lock(mutex);
    if (*request != nullptr) {
        viewers.erase(connection);
        *request = nullptr;
        if (viewers.empty()) {
            noViewers.notify_all();
        }
    }
    wake();
}

void ShareServer::State::linkChanged(MHD_Connection* connection, MHD_ConnectionNotificationCode code) {
    const std::lock_guard lock(mutex);
    if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
        sockets.erase(connection);
        return;
    }
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (info == nullptr) {
        return;
    }
    setsockopt(info->connect_fd, SOL_SOCKET, SO_SNDBUF, &SEND_BUFFER_BYTES, sizeof SEND_BUFFER_BYTES);
    sockets[connection] = info->connect_fd;
}

// The keeper's thread: wakes suspended streams when they have something
// to send, and cuts the connections of viewers that have stopped taking
// their stream. Cutting is a shutdown of the socket; MHD then closes the
// connection itself.
void ShareServer::State::keep() {
    std::unique_lock lock(mutex);
    std::vector<MHD_Connection*> resumed;
    while (!stopping) {
        const Instant now = Clock::now();
        Instant next = now + std::chrono::seconds(60);
        for (auto& [connection, viewer] : viewers) {
            next = std::min(next, keepViewer(connection, *viewer, now, resumed));
        }
        if (!resumed.empty()) {
            resume(lock, resumed);
            continue;
        }
        sleepUntil(lock, next);
    }
}

// Drops `viewer` when it has stalled or hung up, adds it to `resumed` when it is
// suspended with something to send; returns when to look at it again.
// Under the lock.
Instant ShareServer::State::keepViewer(MHD_Connection* connection, Viewer& viewer, Instant now,
                                       std::vector<MHD_Connection*>& resumed) {
    const auto socket = sockets.find(connection);
    if (!viewer.dropped && socket != sockets.end()) {
        viewer.watch = watched(viewer.watch, backlogOf(socket->second), now);
        if (stalled(viewer.watch, now, limits) || hungUp(socket->second)) {
            viewer.dropped = true;
            shutdown(socket->second, SHUT_RDWR);
        }
    }
    Instant due = viewer.watch.progressAt + limits.stallTime;
    if (viewer.suspended) {
        const PaceDecision decision = nextStep(viewer.pace, now, latest->serial, ended, limits);
        if (viewer.dropped || decision.step != StreamStep::Wait) {
            viewer.suspended = false;
            resumed.push_back(connection);
        } else {
            due = std::min(due, decision.due);
        }
    }
    return due;
}

// MHD takes its own locks in resuming and calls back into this state under
// them, so connections are resumed with the state's lock released. A
// suspended connection is never closed, so it is still there.
void ShareServer::State::resume(std::unique_lock<std::mutex>& lock, std::vector<MHD_Connection*>& connections) {
    lock.unlock();
    for (MHD_Connection* connection : connections) {
        MHD_resume_connection(connection);
    }
    connections.clear();
    lock.lock();
}

ShareServer::ShareServer(const ShareAddress& address, const ShareLook& look, const ShareLimits& limits)
    : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.limits = limits;
    state.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (state.wakeFd < 0) {
        throw std::runtime_error("the share cannot make its wake-up descriptor");
    }
    state.endpoint.token = newShareToken();
    std::uint16_t port = 0;
    const int listening = listenAt(address, port);
    if (listening < 0) {
        throw std::runtime_error("the share cannot listen at " + address.ip);
    }
    state.endpoint.authority = authorityOf(address, port);
    state.prepare(look);
    state.start(listening);
    state.keeper = std::thread([&state] { state.keep(); });
}

ShareServer::~ShareServer() {
    State& state = *state_;
    state.door.reset();
    end();
    {
        // The viewers get a moment to take the end event.
        std::unique_lock lock(state.mutex);
        state.noViewers.wait_for(lock, std::chrono::milliseconds(500), [&] { return state.viewers.empty(); });
        state.stopping = true;
        state.wake();
    }
    state.keeper.join();
    {
        std::unique_lock lock(state.mutex);
        std::vector<MHD_Connection*> resumed;
        for (auto& [connection, viewer] : state.viewers) {
            viewer->dropped = true;
            if (viewer->suspended) {
                viewer->suspended = false;
                resumed.push_back(connection);
            }
        }
        state.resume(lock, resumed);
    }
    MHD_stop_daemon(state.daemon);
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
    const std::lock_guard lock(state_->mutex);
    return static_cast<int>(state_->viewers.size());
}

}  // namespace lexumo
