// A stranger without the token against a new phone: a child process holds
// ATTACKERS connections to a share on loopback, ten from each of
// 127.0.0.2 onwards, idle or trickling a request line a byte a second,
// and opens a new one for every one the share closes. Meanwhile a phone at
// 127.0.0.200 loads the page and starts its stream, again and again, and
// the program prints how long the page took and how long the stream took
// to bring its first frame (the reconnect of a phone whose stream
// dropped), as percentiles, with the attempts that gave up (after 15 s).
//
//   share_attack [idle|trickle [ATTEMPTS [ATTACKERS]]]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/share/share_server.h"
#include "loopback_load.h"

namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;
using lexumo::bench::connectFrom;
using lexumo::bench::readyUntilTerm;
using lexumo::bench::termed;

constexpr int PER_ADDRESS = 10;
constexpr auto GIVE_UP = 15s;

// The attack, until SIGTERM: every connection that ends is opened again.
[[noreturn]] void attack(std::uint16_t port, int count, bool trickle, int ready) {
    const auto source = [](int i) { return 0x7f000002u + static_cast<unsigned>(i / PER_ADDRESS); };
    std::vector<pollfd> links(static_cast<std::size_t>(count));
    std::vector<std::size_t> sent(links.size(), 0);
    for (int i = 0; i < count; ++i) {
        links[static_cast<std::size_t>(i)] = pollfd{connectFrom(source(i), port, false), POLLIN, 0};
    }
    const sigset_t term = readyUntilTerm(ready);
    const std::string line = "GET /S/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
    auto nextByte = Steady::now() + 1s;
    while (!termed(term)) {
        poll(links.data(), links.size(), 50);
        for (std::size_t i = 0; i < links.size(); ++i) {
            pollfd& link = links[i];
            char buffer[4096];
            if (link.fd < 0 || (link.revents & (POLLHUP | POLLERR)) ||
                ((link.revents & POLLIN) && recv(link.fd, buffer, sizeof buffer, 0) <= 0)) {
                if (link.fd >= 0) {
                    close(link.fd);
                }
                link.fd = connectFrom(source(static_cast<int>(i)), port, false);
                sent[i] = 0;
            }
        }
        if (trickle && Steady::now() >= nextByte) {
            nextByte += 1s;
            for (std::size_t i = 0; i < links.size(); ++i) {
                if (links[i].fd >= 0 && send(links[i].fd, &line[sent[i] % line.size()], 1, MSG_NOSIGNAL) == 1) {
                    ++sent[i];
                }
            }
        }
    }
    std::_Exit(0);
}

// Sends `request` on a new connection from the phone's address and reads
// until `until` has come; the time it took, nothing when it gave up.
std::optional<double> timed(std::uint16_t port, const std::string& request, const std::string& until) {
    const auto start = Steady::now();
    const int fd = connectFrom(0x7f0000c8u, port, true);
    if (fd < 0) {
        return std::nullopt;
    }
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string got;
    std::optional<double> took;
    while (!took && Steady::now() - start < GIVE_UP) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) {
            continue;
        }
        char buffer[16384];
        const ssize_t count = recv(fd, buffer, sizeof buffer, 0);
        if (count <= 0) {
            break;
        }
        got.append(buffer, static_cast<std::size_t>(count));
        if (got.find(until) != std::string::npos) {
            took = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
        }
    }
    close(fd);
    return took;
}

void report(const char* what, std::vector<double> times, int attempts) {
    std::sort(times.begin(), times.end());
    const auto at = [&](double share) {
        return times.empty() ? 0.0 : times[static_cast<std::size_t>(share * static_cast<double>(times.size() - 1))];
    };
    std::printf("%s: %zu of %d served, p50 %.1f ms, p99 %.1f ms, max %.1f ms\n", what, times.size(), attempts,
                at(0.5), at(0.99), times.empty() ? 0.0 : times.back());
}

}  // namespace

int main(int argc, char** argv) {
    const bool trickle = argc > 1 && std::strcmp(argv[1], "trickle") == 0;
    const int attempts = argc > 2 ? std::atoi(argv[2]) : 200;
    const int attackers = argc > 3 ? std::atoi(argv[3]) : 300;

    lexumo::ShareServer server(lexumo::ShareAddress{"127.0.0.1", 0}, lexumo::ShareLook{});
    const std::string url = server.url();
    const std::string path = url.substr(url.find("/S/"));
    const auto port = static_cast<std::uint16_t>(std::stoi(url.substr(url.rfind(':') + 1)));
    lexumo::Screen screen;
    server.publish(lexumo::View{screen, 1, 1, false});

    int readyPipe[2];
    if (pipe(readyPipe) != 0) return 1;
    const pid_t child = fork();
    if (child == 0) {
        attack(port, attackers, trickle, readyPipe[1]);
    }
    char go = 0;
    (void)!read(readyPipe[0], &go, 1);
    std::this_thread::sleep_for(2s);

    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    const std::string page = "GET " + path + " HTTP/1.1\r\n" + host + "\r\n";
    const std::string events = "GET " + path + "/events HTTP/1.1\r\n" + host + "Accept: text/event-stream\r\n\r\n";
    std::vector<double> loads;
    std::vector<double> streams;
    for (int i = 0; i < attempts; ++i) {
        // The last attempt's stream is gone first: four from one address
        // fill its part of the table.
        for (const auto until = Steady::now() + GIVE_UP; server.viewerCount() > 0 && Steady::now() < until;) {
            std::this_thread::sleep_for(1ms);
        }
        if (const auto took = timed(port, page, "</html>")) {
            loads.push_back(*took);
        }
        if (const auto took = timed(port, events, "event: frame")) {
            streams.push_back(*took);
        }
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    std::printf("%d %s tokenless connections from %d addresses\n", attackers, trickle ? "trickling" : "idle",
                (attackers + PER_ADDRESS - 1) / PER_ADDRESS);
    report("page load", loads, attempts);
    report("stream start", streams, attempts);
}
