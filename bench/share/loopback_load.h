// What the share's load benches run in their child process: connections
// from addresses of their own on loopback, and a loop that runs until the
// parent sends SIGTERM.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace lexumo::bench {

// A connection from `source` (127.0.0.2 and on: the share counts
// connections an address) to the share's `port`; -1 when refused.
inline int connectFrom(std::uint32_t source, std::uint16_t port, bool blocking) {
    const int fd = socket(AF_INET, SOCK_STREAM | (blocking ? 0 : SOCK_NONBLOCK), 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(source);
    bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    return fd;
}

// Blocks SIGTERM, so that the loop can ask for it between polls, then
// tells the parent through `ready` that the connections are up.
inline sigset_t readyUntilTerm(int ready) {
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, nullptr);
    const char go = 1;
    (void)!write(ready, &go, 1);
    return term;
}

inline bool termed(const sigset_t& term) {
    const timespec none{};
    return sigtimedwait(&term, nullptr, &none) >= 0;
}

}  // namespace lexumo::bench
