#include "share_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "share_frame.h"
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

// One TCP connection, from accept to close.
struct Link {
    int fd;
    Instant deadline;  // for the headers of the next request
    bool awaitingHeaders = true;
};

// One open stream.
struct Viewer {
    MHD_Connection* connection;
    std::string address;
    ShareSnapshot shown{};
    bool hasShown = false;
    std::uint64_t sentSerial = 0;
    Instant lastFrame{};
    Instant lastWrite{};
    Instant lastDrain{};
    bool suspended = false;
    bool endSent = false;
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
    MHD_add_response_header(response, "Content-Security-Policy",
                            "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
                            "base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
    MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    MHD_add_response_header(response, "Cache-Control", "no-store");
}

MHD_Response* fixedResponse(const std::string& body, const char* type) {
    MHD_Response* response =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_PERSISTENT);
    if (response == nullptr) {
        throw std::runtime_error("the share cannot prepare its pages");
    }
    addSafetyHeaders(response, type);
    return response;
}

}  // namespace

struct ShareServer::State {
    ShareLimits limits;
    ShareEndpoint endpoint;
    std::string page;
    std::string script;
    std::string style;
    std::string tableFull;
    std::map<int, std::string> refusals;  // status -> body
    std::map<int, MHD_Response*> responses;
    MHD_Response* pageResponse = nullptr;
    MHD_Response* scriptResponse = nullptr;
    MHD_Response* styleResponse = nullptr;
    MHD_Response* tableFullResponse = nullptr;
    MHD_Daemon* daemon = nullptr;

    mutable std::mutex mutex;
    // Wakes the keeper: an eventfd, so that its waits are polls like the
    // front ends' and follow the same clock.
    int wakeFd = -1;
    void wake() const;
    void sleepUntil(std::unique_lock<std::mutex>& lock, Instant until) const;
    // The newest image, shared with the streams that encode it, so that
    // neither the game's thread nor MHD's copies it under the lock.
    std::shared_ptr<const ShareSnapshot> latest = std::make_shared<ShareSnapshot>();
    bool ended = false;
    std::map<MHD_Connection*, Link> links;
    std::map<MHD_Connection*, std::unique_ptr<Viewer>> viewers;
    bool stopping = false;
    std::thread keeper;

    ~State();
    void start(const ShareAddress& address);
    MHD_Result answer(MHD_Connection* connection, const char* url, const char* method, const char* version,
                      void** request);
    MHD_Result openStream(MHD_Connection* connection, void** request);
    ssize_t stream(Viewer& viewer, char* buffer, std::size_t room);
    std::optional<std::string> nextEvent(Viewer& viewer);
    void closed(MHD_Connection* connection, void** request);
    void linkChanged(MHD_Connection* connection, MHD_ConnectionNotificationCode code);
    void keep();
    void resume(std::unique_lock<std::mutex>& lock, std::vector<MHD_Connection*>& connections);
    Instant dueAt(const Viewer& viewer) const;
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
};

MHD_Result countHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto* tally = static_cast<HeaderTally*>(cls);
    const std::size_t valueLength = value ? std::strlen(value) : 0;
    tally->bytes += std::strlen(key) + valueLength + 4;  // ": " and the line end
    if (strcasecmp(key, "Transfer-Encoding") == 0 ||
        (strcasecmp(key, "Content-Length") == 0 && value && std::strspn(value, "0 \t") != valueLength)) {
        tally->body = true;
    }
    return MHD_YES;
}

std::string authorityOf(const ShareAddress& address, std::uint16_t port) {
    const bool six = address.ip.find(':') != std::string::npos;
    return (six ? "[" + address.ip + "]" : address.ip) + ":" + std::to_string(port);
}

}  // namespace

void ShareServer::State::wake() const {
    const std::uint64_t one = 1;
    (void)!write(wakeFd, &one, sizeof one);
}

void ShareServer::State::sleepUntil(std::unique_lock<std::mutex>& lock, Instant until) const {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    lock.unlock();
    pollfd woken{wakeFd, POLLIN, 0};
    if (poll(&woken, 1, static_cast<int>(std::clamp<long long>(left, 0, 60000))) > 0) {
        std::uint64_t count = 0;
        (void)!read(wakeFd, &count, sizeof count);
    }
    lock.lock();
}

ShareServer::State::~State() {
    if (wakeFd >= 0) {
        close(wakeFd);
    }
    for (MHD_Response* response : {pageResponse, scriptResponse, styleResponse, tableFullResponse}) {
        if (response) {
            MHD_destroy_response(response);
        }
    }
    for (auto& [status, response] : responses) {
        MHD_destroy_response(response);
    }
}

void ShareServer::State::start(const ShareAddress& address) {
    sockaddr_storage socket{};
    auto* four = reinterpret_cast<sockaddr_in*>(&socket);
    auto* six = reinterpret_cast<sockaddr_in6*>(&socket);
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME;
    if (inet_pton(AF_INET, address.ip.c_str(), &four->sin_addr) == 1) {
        four->sin_family = AF_INET;
        four->sin_port = htons(address.port);
    } else if (inet_pton(AF_INET6, address.ip.c_str(), &six->sin6_addr) == 1) {
        six->sin6_family = AF_INET6;
        six->sin6_port = htons(address.port);
        flags |= MHD_USE_IPv6;
    } else {
        throw std::runtime_error("not a numeric address: " + address.ip);
    }
    const auto timeout = static_cast<unsigned>(
        std::max<long>(1, std::chrono::duration_cast<std::chrono::seconds>(limits.stallTime).count()));
    const auto connections = static_cast<unsigned>(2 * limits.viewers + 8);
    const auto perAddress = static_cast<unsigned>(2 * limits.viewersPerAddress + 2);
    daemon = MHD_start_daemon(
        flags, address.port, nullptr, nullptr, &onRequest, this, MHD_OPTION_SOCK_ADDR, &socket,
        MHD_OPTION_CONNECTION_LIMIT, connections, MHD_OPTION_PER_IP_CONNECTION_LIMIT, perAddress,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, CONNECTION_MEMORY, MHD_OPTION_CONNECTION_TIMEOUT, timeout,
        MHD_OPTION_NOTIFY_COMPLETED, &onCompleted, this, MHD_OPTION_NOTIFY_CONNECTION, &onLink, this,
        MHD_OPTION_END);
    if (daemon == nullptr) {
        throw std::runtime_error("the share cannot listen at " + address.ip);
    }
    const MHD_DaemonInfo* bound = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
    endpoint.authority = authorityOf(address, bound ? bound->port : address.port);
}

MHD_Result ShareServer::State::answer(MHD_Connection* connection, const char* url, const char* method,
                                      const char* version, void** request) {
    if (*request != nullptr) {
        return MHD_NO;  // a body the first call already refused
    }
    {
        const std::lock_guard lock(mutex);
        if (auto link = links.find(connection); link != links.end()) {
            link->second.awaitingHeaders = false;
        }
    }
    HeaderTally tally;
    tally.bytes = std::strlen(method) + std::strlen(url) + std::strlen(version) + 4;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, &countHeader, &tally);
    const char* host = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Host");
    const char* origin = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Origin");
    ShareRequest asked{method, url, std::nullopt, std::nullopt, tally.body, tally.bytes};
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
    switch (*verdict.route) {
    case ShareRoute::Page: {
        const std::lock_guard lock(mutex);
        if (static_cast<int>(viewers.size()) >= limits.viewers) {
            return MHD_queue_response(connection, 503, tableFullResponse);
        }
        return MHD_queue_response(connection, 200, pageResponse);
    }
    case ShareRoute::Script:
        return MHD_queue_response(connection, 200, scriptResponse);
    case ShareRoute::Style:
        return MHD_queue_response(connection, 200, styleResponse);
    case ShareRoute::Events:
        return openStream(connection, request);
    }
    return MHD_NO;
}

MHD_Result ShareServer::State::openStream(MHD_Connection* connection, void** request) {
    const MHD_ConnectionInfo* client = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    const std::string address = client ? addressText(client->client_addr) : std::string();
    std::unique_lock lock(mutex);
    const auto sameAddress = std::count_if(viewers.begin(), viewers.end(),
                                           [&](const auto& entry) { return entry.second->address == address; });
    if (stopping || ended || static_cast<int>(viewers.size()) >= limits.viewers ||
        sameAddress >= limits.viewersPerAddress) {
        lock.unlock();
        return MHD_queue_response(connection, 503, tableFullResponse);
    }
    auto viewer = std::make_unique<Viewer>();
    viewer->connection = connection;
    viewer->address = address;
    viewer->lastDrain = Clock::now();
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
            return viewer.endSent ? MHD_CONTENT_READER_END_OF_STREAM : 0;
        }
        if (event->empty()) {
            return MHD_CONTENT_READER_END_WITH_ERROR;
        }
        viewer.pending = std::move(*event);
    } else {
        const std::lock_guard lock(mutex);
        viewer.lastDrain = Clock::now();
    }
    const std::size_t taken = std::min(room, viewer.pending.size());
    std::memcpy(buffer, viewer.pending.data(), taken);
    viewer.pending.erase(0, taken);
    return static_cast<ssize_t>(taken);
}

// The viewer's next event: the end, the newest frame when the pace allows,
// or a beat when the stream has been quiet; an empty text for a dropped
// viewer. Nothing when there is nothing to send: the stream is then
// suspended until the keeper resumes it.
std::optional<std::string> ShareServer::State::nextEvent(Viewer& viewer) {
    std::unique_lock lock(mutex);
    const Instant now = Clock::now();
    viewer.lastDrain = now;
    if (viewer.dropped) {
        return std::string();
    }
    if (viewer.endSent) {
        return std::nullopt;
    }
    if (ended) {
        viewer.endSent = true;
        viewer.lastWrite = now;
        return endEvent(latest->serial);
    }
    if (latest->serial > viewer.sentSerial && now - viewer.lastFrame >= limits.frameInterval) {
        const std::shared_ptr<const ShareSnapshot> snapshot = latest;
        viewer.sentSerial = snapshot->serial;
        viewer.lastFrame = now;
        viewer.lastWrite = now;
        lock.unlock();
        std::string event = frameEvent(*snapshot, viewer.hasShown ? &viewer.shown : nullptr, now);
        viewer.shown = *snapshot;  // only MHD's thread reads it
        viewer.hasShown = true;
        return event;
    }
    if (now - viewer.lastWrite >= limits.beatInterval) {
        viewer.lastWrite = now;
        return beatEvent();
    }
    viewer.suspended = true;
    MHD_suspend_connection(viewer.connection);
    wake();  // the keeper resumes it when it is due
    return std::nullopt;
}

void ShareServer::State::closed(MHD_Connection* connection, void** request) {
    const std::lock_guard lock(mutex);
    if (*request != nullptr) {
        viewers.erase(connection);
        *request = nullptr;
    }
    if (auto link = links.find(connection); link != links.end()) {
        link->second.awaitingHeaders = true;
        link->second.deadline = Clock::now() + limits.headerTime;
    }
    wake();
}

void ShareServer::State::linkChanged(MHD_Connection* connection, MHD_ConnectionNotificationCode code) {
    const std::lock_guard lock(mutex);
    if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
        links.erase(connection);
        return;
    }
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (info == nullptr) {
        return;
    }
    setsockopt(info->connect_fd, SOL_SOCKET, SO_SNDBUF, &SEND_BUFFER_BYTES, sizeof SEND_BUFFER_BYTES);
    links[connection] = Link{info->connect_fd, Clock::now() + limits.headerTime};
    wake();
}

Instant ShareServer::State::dueAt(const Viewer& viewer) const {
    if (!viewer.suspended) {
        return viewer.lastDrain + limits.stallTime;
    }
    if (ended || viewer.dropped) {
        return Instant{};
    }
    const Instant beat = viewer.lastWrite + limits.beatInterval;
    return latest->serial > viewer.sentSerial ? std::min(beat, viewer.lastFrame + limits.frameInterval) : beat;
}

// The keeper's thread: wakes suspended streams when they have something
// to send, and cuts connections that are too slow with their headers or
// have stopped draining their stream. Cutting is a shutdown of the
// socket; MHD then closes the connection itself.
void ShareServer::State::keep() {
    std::unique_lock lock(mutex);
    std::vector<MHD_Connection*> resumed;
    while (!stopping) {
        const Instant now = Clock::now();
        Instant next = now + std::chrono::seconds(60);
        for (auto& [connection, link] : links) {
            if (link.awaitingHeaders && viewers.count(connection) == 0) {
                if (now >= link.deadline) {
                    shutdown(link.fd, SHUT_RDWR);
                    link.awaitingHeaders = false;
                } else {
                    next = std::min(next, link.deadline);
                }
            }
        }
        for (auto& [connection, viewer] : viewers) {
            const Instant due = dueAt(*viewer);
            if (now < due) {
                next = std::min(next, due);
            } else if (viewer->suspended) {
                viewer->suspended = false;
                resumed.push_back(connection);
            } else if (!viewer->dropped) {
                viewer->dropped = true;
                if (auto link = links.find(connection); link != links.end()) {
                    shutdown(link->second.fd, SHUT_RDWR);
                }
            }
        }
        if (!resumed.empty()) {
            resume(lock, resumed);
            continue;
        }
        sleepUntil(lock, next);
    }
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
    state.start(address);
    state.page = sharePage(state.endpoint.token);
    state.script = shareScript(look);
    state.style = shareStyle();
    state.tableFull = tableFullPage();
    state.pageResponse = fixedResponse(state.page, "text/html; charset=utf-8");
    state.scriptResponse = fixedResponse(state.script, "text/javascript; charset=utf-8");
    state.styleResponse = fixedResponse(state.style, "text/css; charset=utf-8");
    state.tableFullResponse = fixedResponse(state.tableFull, "text/html; charset=utf-8");
    for (const auto& [status, text] : {std::pair{403, "Forbidden"}, {404, "Not Found"}, {405, "Method Not Allowed"},
                                       {413, "Content Too Large"}, {421, "Misdirected Request"},
                                       {431, "Request Header Fields Too Large"}}) {
        state.refusals[status] = std::string(text) + "\n";
        MHD_Response* response = fixedResponse(state.refusals[status], "text/plain; charset=utf-8");
        MHD_add_response_header(response, "Connection", "close");
        if (status == 405) {
            MHD_add_response_header(response, "Allow", "GET");
        }
        state.responses[status] = response;
    }
    state.keeper = std::thread([&state] { state.keep(); });
}

ShareServer::~ShareServer() {
    State& state = *state_;
    end();
    {
        // The viewers get a moment to take the end event.
        std::unique_lock lock(state.mutex);
        const Instant until = Clock::now() + std::chrono::milliseconds(500);
        while (!state.viewers.empty() && Clock::now() < until) {
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            lock.lock();
        }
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
