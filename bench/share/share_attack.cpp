// Attacks on a share against a new phone. A child process holds ATTACKERS
// connections to a share on loopback, PER_ADDRESS from each of 127.0.0.2
// onwards, and opens a new one for every one the share closes:
//   idle           tokenless connections that send nothing
//   trickle        tokenless request lines at a byte a second
//   script         the page's script fetched with the token, never read
//   token-trickle  heads that name the token, then a header at a byte a second
// Meanwhile a phone at 127.100.0.200 connects, waits PHONE_DELAY ms before
// it sends its request (a slow Wi-Fi), loads the page and then starts its
// stream with a viewer id, again and again; the program prints how long
// the page and the stream's first frame took together, as percentiles,
// with the share of attempts under 1 s and those that gave up (after 15 s),
// and last how long the share took to stop with the attack still running.
//   stall          no attacker: one viewer with the kernel's default
//                  buffers stops reading while the screen changes as in a
//                  round; prints how long the share held it (up to 120 s).
//
//   share_attack MODE [ATTEMPTS [ATTACKERS [PER_ADDRESS [PHONE_DELAY]]]]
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
#include <future>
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

constexpr auto GIVE_UP = 15s;
constexpr std::uint32_t PHONE = 0x7f6400c8u;  // 127.100.0.200
// A run stops early once this many attempts in a row have failed.
constexpr int FAILING_IN_A_ROW = 5;

enum class Mode { Idle, Trickle, Script, TokenTrickle, Stall };

struct Target {
    std::uint16_t port;
    std::string path;  // "/S/TOKEN"
    std::string host;  // "Host: 127.0.0.1:PORT\r\n"
};

// What an attacker sends at once on connecting, and then a byte a second.
struct Script {
    std::string opening;
    std::string trickled;
};

Script scriptOf(Mode mode, const Target& target) {
    switch (mode) {
    case Mode::Trickle:
        return {"", "GET /S/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"};
    case Mode::Script:
        return {"GET " + target.path + "/board_view.mjs HTTP/1.1\r\n" + target.host + "\r\n", ""};
    case Mode::TokenTrickle:
        return {"GET " + target.path + " HTTP/1.1\r\n" + target.host + "X-Slow: ", std::string(8000, 'a')};
    default:
        return {"", ""};
    }
}

// The attack, until SIGTERM: every connection that ends is opened again.
// The script attack never reads; the others read and drop.
[[noreturn]] void attack(const Target& target, Mode mode, int count, int perAddress, int ready) {
    const auto source = [&](std::size_t i) { return 0x7f000002u + static_cast<unsigned>(i) / perAddress; };
    const Script script = scriptOf(mode, target);
    std::vector<pollfd> links(static_cast<std::size_t>(count));
    std::vector<std::size_t> sent(links.size(), 0);
    const auto open = [&](std::size_t i) {
        const short watched = mode == Mode::Script ? POLLRDHUP : POLLIN | POLLRDHUP;
        links[i] = pollfd{connectFrom(source(i), target.port, false), watched, 0};
        sent[i] = 0;
        if (links[i].fd >= 0 && !script.opening.empty()) {
            // Connecting without blocking: the opening goes once it is up.
            pollfd up{links[i].fd, POLLOUT, 0};
            poll(&up, 1, 1000);
            (void)!send(links[i].fd, script.opening.data(), script.opening.size(), MSG_NOSIGNAL);
        }
    };
    for (std::size_t i = 0; i < links.size(); ++i) {
        open(i);
    }
    const sigset_t term = readyUntilTerm(ready);
    auto nextByte = Steady::now() + 1s;
    while (!termed(term)) {
        poll(links.data(), links.size(), 50);
        for (std::size_t i = 0; i < links.size(); ++i) {
            pollfd& link = links[i];
            char buffer[4096];
            const bool ended = (link.revents & (POLLHUP | POLLERR)) ||
                               (mode == Mode::Script && (link.revents & POLLRDHUP)) ||
                               ((link.revents & POLLIN) && recv(link.fd, buffer, sizeof buffer, 0) <= 0);
            if (link.fd < 0 || ended) {
                if (link.fd >= 0) {
                    close(link.fd);
                }
                open(i);
            }
        }
        if (!script.trickled.empty() && Steady::now() >= nextByte) {
            nextByte += 1s;
            for (std::size_t i = 0; i < links.size(); ++i) {
                const char byte = script.trickled[sent[i] % script.trickled.size()];
                if (links[i].fd >= 0 && send(links[i].fd, &byte, 1, MSG_NOSIGNAL) == 1) {
                    ++sent[i];
                }
            }
        }
    }
    std::_Exit(0);
}

// Reads `fd` until `until` has come; false when it gave up at `stop`.
bool readUntil(int fd, const std::string& until, Steady::time_point stop) {
    std::string got;
    while (Steady::now() < stop) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) {
            continue;
        }
        char buffer[16384];
        const ssize_t count = recv(fd, buffer, sizeof buffer, 0);
        if (count <= 0) {
            return false;
        }
        got.append(buffer, static_cast<std::size_t>(count));
        if (got.find(until) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// One request from the phone on a connection of its own, sent `delay`
// after connecting; the connection once `until` has come, -1 when it
// gave up.
int ask(const Target& target, const std::string& request, const std::string& until, std::chrono::milliseconds delay,
        Steady::time_point stop) {
    const int fd = connectFrom(PHONE, target.port, true);
    if (fd < 0) {
        return -1;
    }
    std::this_thread::sleep_for(delay);
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    if (!readUntil(fd, until, stop)) {
        close(fd);
        return -1;
    }
    return fd;
}

// The page and the first frame of its stream, in ms; nothing when either
// gave up.
std::optional<double> phoneAttempt(const Target& target, std::chrono::milliseconds delay, int attempt) {
    const auto start = Steady::now();
    const auto stop = start + GIVE_UP;
    const int page = ask(target, "GET " + target.path + " HTTP/1.1\r\n" + target.host + "\r\n", "</html>", delay, stop);
    if (page < 0) {
        std::fprintf(stderr, "attempt %d: no page after %.0f ms\n", attempt,
                     std::chrono::duration<double, std::milli>(Steady::now() - start).count());
        return std::nullopt;
    }
    close(page);
    const std::string events = "GET " + target.path + "/events?viewer=phone" + std::to_string(attempt) +
                               " HTTP/1.1\r\n" + target.host + "Accept: text/event-stream\r\n\r\n";
    const int stream = ask(target, events, "event: frame", delay, stop);
    if (stream < 0) {
        std::fprintf(stderr, "attempt %d: no first frame after %.0f ms\n", attempt,
                     std::chrono::duration<double, std::milli>(Steady::now() - start).count());
        return std::nullopt;
    }
    close(stream);
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

void report(std::vector<double> times, int attempts) {
    std::sort(times.begin(), times.end());
    const auto at = [&](double share) {
        return times.empty() ? 0.0 : times[static_cast<std::size_t>(share * static_cast<double>(times.size() - 1))];
    };
    const auto quick = std::count_if(times.begin(), times.end(), [](double ms) { return ms < 1000; });
    std::printf("page and first frame: %zu of %d served (%ld under 1 s), p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
                times.size(), attempts, static_cast<long>(quick), at(0.5), at(0.99), times.empty() ? 0.0 : times.back());
}

// How long the share takes to stop; gives up after 10 s, as the game's
// end would hang.
void timeStop(std::unique_ptr<lexumo::ShareServer> server) {
    const auto start = Steady::now();
    auto stopped = std::async(std::launch::async, [&server] { server.reset(); });
    if (stopped.wait_for(10s) != std::future_status::ready) {
        std::printf("stop: still stopping after 10 s\n");
        std::fflush(stdout);
        std::_Exit(2);
    }
    std::printf("stop: %.1f ms\n", std::chrono::duration<double, std::milli>(Steady::now() - start).count());
}

// The stall: a viewer that stops reading while the screen changes every
// 2 s; how long until the share lets it go.
void stall(lexumo::ShareServer& server, const Target& target) {
    const int fd = connectFrom(PHONE, target.port, true);
    const std::string events = "GET " + target.path + "/events?viewer=frozen HTTP/1.1\r\n" + target.host + "\r\n";
    send(fd, events.data(), events.size(), MSG_NOSIGNAL);
    const auto start = Steady::now();
    lexumo::Screen screen;
    for (int i = 0; Steady::now() - start < 120s; ++i) {
        if (i > 10 && server.viewerCount() == 0) {
            std::printf("a viewer that stopped reading was let go after %.1f s\n",
                        std::chrono::duration<double>(Steady::now() - start).count());
            close(fd);
            return;
        }
        screen.at(1 + i % 25, 1 + i % 40).ch = static_cast<unsigned char>('A' + i % 26);
        server.publish(lexumo::View{screen, 1, 1, false});
        std::this_thread::sleep_for(100ms);
    }
    std::printf("a viewer that stopped reading was still held after 120 s\n");
    close(fd);
}

Mode modeOf(const char* name) {
    constexpr std::pair<const char*, Mode> MODES[] = {{"idle", Mode::Idle}, {"trickle", Mode::Trickle},
                                                      {"script", Mode::Script}, {"token-trickle", Mode::TokenTrickle},
                                                      {"stall", Mode::Stall}};
    for (const auto& [known, mode] : MODES) {
        if (std::strcmp(name, known) == 0) return mode;
    }
    std::fprintf(stderr, "share_attack: unknown mode %s\n", name);
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    const Mode mode = modeOf(argc > 1 ? argv[1] : "idle");
    const int attempts = argc > 2 ? std::atoi(argv[2]) : 100;
    const int attackers = argc > 3 ? std::atoi(argv[3]) : 300;
    const int perAddress = std::max(1, argc > 4 ? std::atoi(argv[4]) : 10);
    const std::chrono::milliseconds delay(argc > 5 ? std::atoi(argv[5]) : 100);

    auto server = std::make_unique<lexumo::ShareServer>(lexumo::ShareAddress{"127.0.0.1", 0}, lexumo::ShareLook{});
    const std::string url = server->url();
    const auto port = static_cast<std::uint16_t>(std::stoi(url.substr(url.rfind(':') + 1)));
    const Target target{port, url.substr(url.find("/S/")), "Host: 127.0.0.1:" + std::to_string(port) + "\r\n"};
    lexumo::Screen screen;
    server->publish(lexumo::View{screen, 1, 1, false});
    if (mode == Mode::Stall) {
        stall(*server, target);
        timeStop(std::move(server));
        return 0;
    }

    int readyPipe[2];
    if (pipe(readyPipe) != 0) return 1;
    const pid_t child = fork();
    if (child == 0) {
        attack(target, mode, attackers, perAddress, readyPipe[1]);
    }
    char go = 0;
    (void)!read(readyPipe[0], &go, 1);
    std::this_thread::sleep_for(3s);

    std::vector<double> times;
    int tried = 0;
    for (int failing = 0; tried < attempts && failing < FAILING_IN_A_ROW; ++tried) {
        // The last attempt's stream is gone first: four from one address
        // fill its part of the table.
        for (const auto until = Steady::now() + GIVE_UP; server->viewerCount() > 0 && Steady::now() < until;) {
            std::this_thread::sleep_for(1ms);
        }
        const std::optional<double> took = phoneAttempt(target, delay, tried);
        failing = took ? 0 : failing + 1;
        if (took) times.push_back(*took);
    }
    std::printf("%s: %d attackers, %d from each address, the phone's request %lld ms after connecting\n", argv[1],
                attackers, perAddress, static_cast<long long>(delay.count()));
    report(times, tried);
    std::fflush(stdout);
    timeStop(std::move(server));
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
}
