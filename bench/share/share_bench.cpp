// What the share costs: sixteen viewers on loopback (four from each of four
// addresses, in a child process) follow a share through a quiet round (one
// change every six seconds) and a busy spell (the whole screen changing ten
// times a second). Prints the bytes each viewer receives a second, the
// server's CPU per viewer, its memory per viewer, the time publish takes on
// the game's thread and how late that thread wakes at its ticks, beside
// the same with nobody watching, and the QR version of the longest default
// URL.
//
//   share_bench [ROUND_SECONDS [BUSY_SECONDS]]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/share/share_card.h"
#include "console/share/share_frame.h"
#include "console/share/share_server.h"
#include "loopback_load.h"

namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

constexpr int VIEWERS = 16;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

// The word of viewer `i`'s page that it is alive, as the page sends it
// every 5 s on a connection of its own; the bytes of the answer.
long long sayAlive(std::uint16_t port, const std::string& path, int i) {
    const int fd = lexumo::bench::connectFrom(0x7f000002u + static_cast<unsigned>(i / 4), port, true);
    if (fd < 0) {
        return 0;
    }
    const std::string request = "GET " + path + "/alive?viewer=v" + std::to_string(i) +
                                " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    long long bytes = 0;
    char buffer[4096];
    ssize_t got;
    while ((got = recv(fd, buffer, sizeof buffer, 0)) > 0) {
        bytes += got;
    }
    close(fd);
    return bytes;
}

// The viewers: connect, ask for the stream, read until told to stop by
// SIGTERM, saying they are alive every 5 s, then write each viewer's byte
// counts (stream, then the answers to its word that it is alive) to
// `report`.
[[noreturn]] void runViewers(std::uint16_t port, const std::string& path, int report, int ready) {
    std::vector<int> sockets;
    for (int i = 0; i < VIEWERS; ++i) {
        const int fd = lexumo::bench::connectFrom(0x7f000002u + static_cast<unsigned>(i / 4), port, true);
        if (fd < 0) {
            std::_Exit(1);
        }
        const std::string request = "GET " + path + "/events?viewer=v" + std::to_string(i) +
                                    " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                    "\r\nAccept: text/event-stream\r\n\r\n";
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        sockets.push_back(fd);
    }
    const sigset_t term = lexumo::bench::readyUntilTerm(ready);
    std::vector<long long> bytes(2 * VIEWERS, 0);
    std::vector<pollfd> polled;
    for (const int fd : sockets) {
        polled.push_back(pollfd{fd, POLLIN, 0});
    }
    auto nextAlive = Steady::now() + 5s;
    while (!lexumo::bench::termed(term)) {
        if (Steady::now() >= nextAlive) {
            nextAlive += 5s;
            for (int i = 0; i < VIEWERS; ++i) {
                bytes[static_cast<std::size_t>(VIEWERS + i)] += sayAlive(port, path, i);
            }
        }
        if (poll(polled.data(), polled.size(), 50) <= 0) {
            continue;
        }
        for (int i = 0; i < VIEWERS; ++i) {
            if (polled[static_cast<std::size_t>(i)].revents & POLLIN) {
                char buffer[16384];
                const ssize_t got = recv(sockets[static_cast<std::size_t>(i)], buffer, sizeof buffer, 0);
                if (got > 0) {
                    bytes[static_cast<std::size_t>(i)] += got;
                }
            }
        }
    }
    (void)!write(report, bytes.data(), bytes.size() * sizeof bytes[0]);
    std::_Exit(0);
}

lexumo::Screen playLikeScreen() {
    lexumo::Screen screen;
    screen.width = lexumo::NARROW_COLUMNS;
    for (int row = 1; row <= lexumo::SCREEN_ROWS; ++row) {
        for (int column = 1; column <= lexumo::NARROW_COLUMNS; ++column) {
            lexumo::Cell& cell = screen.at(row, column);
            cell.ch = (row + column) % 3 == 0 ? 177 : ' ';
            cell.fg = 14;
            cell.bg = 2;
        }
    }
    return screen;
}

struct Phase {
    const char* name;
    double seconds;
    double cpu;
    std::vector<double> publishMicros;
    std::vector<double> latenessMicros;
};

std::string percentiles(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const auto at = [&](double share) {
        return values.empty() ? 0.0 : values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
    };
    char text[96];
    std::snprintf(text, sizeof text, "p50 %.1f us, p99 %.1f us, max %.1f us", at(0.5), at(0.99),
                  values.empty() ? 0.0 : values.back());
    return text;
}

void report(const Phase& phase, int viewers, long long bytesPerViewer, long long aliveBytesPerViewer) {
    std::printf("%s: %.0f s, %zu changes, %d viewers\n", phase.name, phase.seconds, phase.publishMicros.size(),
                viewers);
    if (viewers > 0) {
        std::printf("  bytes per viewer per second: %.0f (%.0f a minute)\n",
                    static_cast<double>(bytesPerViewer) / phase.seconds,
                    60.0 * static_cast<double>(bytesPerViewer) / phase.seconds);
        std::printf("  the answers to its page's word that it is alive: %.0f bytes a minute\n",
                    60.0 * static_cast<double>(aliveBytesPerViewer) / phase.seconds);
        std::printf("  server CPU per viewer: %.4f %% of a core\n", 100.0 * phase.cpu / phase.seconds / viewers);
    } else {
        std::printf("  server CPU: %.4f %% of a core\n", 100.0 * phase.cpu / phase.seconds);
    }
    std::printf("  publish on the game's thread: %s\n", percentiles(phase.publishMicros).c_str());
    std::printf("  lateness of the game thread's ticks (18.2 a second): %s\n",
                percentiles(phase.latenessMicros).c_str());
}

// A round's description as the play screen gives it: sixteen faces, two
// players, the clock.
lexumo::ScreenDescription roundDescription(Steady::time_point start) {
    lexumo::ScreenDescription meaning;
    meaning.kind = lexumo::ScreenKind::Round;
    meaning.round = 1;
    meaning.faces = {"P", "H", "N", "S", "Qu", "E", "L", "R", "W", "G", "U", "I", "A", "O", "C", "T"};
    meaning.players = {{"ABC", 120.0f}, {"DE ", 37.5f}};
    meaning.clock = lexumo::DescribedClock{0, start, std::chrono::microseconds(5986878)};
    return meaning;
}

// The game's thread: wakes at every system tick (18.2 a second), timing how
// late it wakes, and publishes a change every `changeSeconds`, timing the
// publish; a round's star changes the description too when `described`.
Phase run(lexumo::ShareServer& server, const char* name, double seconds, double changeSeconds, bool wholeScreen,
          bool described = false) {
    Phase phase{name, seconds, 0, {}, {}};
    lexumo::Screen screen = playLikeScreen();
    lexumo::ScreenDescription meaning = roundDescription(Steady::now());
    const double cpuBefore = cpuSeconds();
    const auto start = Steady::now();
    const auto tick = std::chrono::duration<double>(1 / 18.2065);
    int changes = 0;
    for (int i = 1; tick * i < std::chrono::duration<double>(seconds); ++i) {
        const auto deadline = start + std::chrono::duration_cast<Steady::duration>(tick * i);
        std::this_thread::sleep_until(deadline);
        phase.latenessMicros.push_back(std::chrono::duration<double, std::micro>(Steady::now() - deadline).count());
        if ((tick * i).count() < changes * changeSeconds) {
            continue;
        }
        ++changes;
        if (wholeScreen) {
            for (lexumo::Cell& cell : screen.cells) {
                cell.ch = static_cast<unsigned char>(changes + 33);
                cell.fg = static_cast<std::uint8_t>(changes % 16);
            }
        } else {
            screen.at(21, 36 - changes % 30).ch = '*';
            meaning.clock->stars = changes % 30;
        }
        const auto before = Steady::now();
        server.publish(lexumo::View{screen, 1, 1, false, described ? &meaning : nullptr});
        phase.publishMicros.push_back(std::chrono::duration<double, std::micro>(Steady::now() - before).count());
    }
    phase.cpu = cpuSeconds() - cpuBefore;
    return phase;
}

// The bytes the description adds to the events of a round for a viewer who
// follows it from the play screen to the last star, counted from the events
// themselves: the frames of the round with and without it.
void reportDescriptionBytes() {
    const auto start = Steady::now();
    lexumo::ShareSnapshot now{playLikeScreen(), 1, 1, false, 1, roundDescription(start)};
    std::optional<lexumo::ShareSnapshot> shown;
    long long with = 0;
    long long without = 0;
    for (int star = 0; star <= 29; ++star) {
        now.screen.at(21, 35 - star).ch = '*';
        now.description->clock->stars = star;
        const auto sentAt = start + std::chrono::milliseconds(5987 * star + 50);
        const lexumo::ShareSnapshot* before = shown ? &*shown : nullptr;
        with += static_cast<long long>(lexumo::frameEvent(now, before, sentAt).size());
        lexumo::ShareSnapshot bare = now;
        bare.description.reset();
        std::optional<lexumo::ShareSnapshot> bareShown = shown;
        if (bareShown) bareShown->description.reset();
        without += static_cast<long long>(lexumo::frameEvent(bare, bareShown ? &*bareShown : nullptr, sentAt).size());
        shown = now;
    }
    std::printf("description in a round's events (play screen to the last star, 29 stars in 174 s): %lld bytes "
                "(%lld bytes without it), %.0f bytes a minute\n",
                with - without, without, static_cast<double>(with - without) * 60 / 174);
}

std::vector<long long> stopViewers(pid_t child, int reportPipe) {
    kill(child, SIGTERM);
    std::vector<long long> bytes(2 * VIEWERS, 0);
    (void)!read(reportPipe, bytes.data(), bytes.size() * sizeof bytes[0]);
    waitpid(child, nullptr, 0);
    return bytes;
}

// The mean of the stream's bytes (`alive` false) or of the answers to the
// word that the page is alive.
long long average(const std::vector<long long>& bytes, bool alive) {
    long long total = 0;
    for (int i = 0; i < VIEWERS; ++i) total += bytes[static_cast<std::size_t>(alive ? VIEWERS + i : i)];
    return total / VIEWERS;
}

}  // namespace

int main(int argc, char** argv) {
    const double roundSeconds = argc > 1 ? std::atof(argv[1]) : 36;
    const double busySeconds = argc > 2 ? std::atof(argv[2]) : 20;
    const std::string longest = "http://192.168.100.200:65535/S/abcdefghijklmnopqrstuvwxyz";
    std::printf("QR code of the longest default URL (%zu characters): version %d\n", longest.size(),
                lexumo::qrCodeOf(longest).version);

    reportDescriptionBytes();

    lexumo::ShareServer server(lexumo::ShareAddress{"127.0.0.1", 0}, lexumo::ShareLook{});
    const std::string url = server.url();
    const std::string path = url.substr(url.find("/S/"));
    const auto port = static_cast<std::uint16_t>(std::stoi(url.substr(url.rfind(':') + 1)));
    server.publish(lexumo::View{playLikeScreen(), 1, 1, false});
    std::this_thread::sleep_for(200ms);

    const Phase alone = run(server, "busy, nobody watching", busySeconds, 0.1, true);
    report(alone, 0, 0, 0);
    enum class Load { Round, DescribedRound, Busy };
    for (const Load load : {Load::Round, Load::DescribedRound, Load::Busy}) {
        // Every phase's viewers start from the same image, so that the
        // phases' bytes differ by their own changes alone.
        server.publish(lexumo::View{playLikeScreen(), 1, 1, false});
        const long memoryBefore = residentKilobytes();
        int reportPipe[2];
        int readyPipe[2];
        if (pipe(reportPipe) != 0 || pipe(readyPipe) != 0) return 1;
        const pid_t child = fork();
        if (child == 0) {
            runViewers(port, path, reportPipe[1], readyPipe[1]);
        }
        char go = 0;
        (void)!read(readyPipe[0], &go, 1);
        std::this_thread::sleep_for(500ms);
        const int viewers = server.viewerCount();
        std::printf("viewers connected: %d, server memory per viewer: %ld KB\n", viewers,
                    (residentKilobytes() - memoryBefore) / VIEWERS);
        const Phase phase =
            load == Load::Busy  ? run(server, "busy (whole screen, 10 changes a second)", busySeconds, 0.1, true)
            : load == Load::Round ? run(server, "round (a star every 6 s), the image alone", roundSeconds, 6, false)
                                  : run(server, "round (a star every 6 s) with its description", roundSeconds, 6,
                                        false, true);
        const std::vector<long long> bytes = stopViewers(child, reportPipe[0]);
        report(phase, viewers, average(bytes, false), average(bytes, true));
        close(reportPipe[0]);
        close(reportPipe[1]);
        close(readyPipe[0]);
        close(readyPipe[1]);
        // Gone viewers are noticed at their next beat at the latest.
        while (server.viewerCount() > 0) {
            std::this_thread::sleep_for(100ms);
        }
    }
}
