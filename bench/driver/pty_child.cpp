#include "pty_child.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace lexumo::bench {
namespace {

constexpr int START_FD = 3;

long long statusField(pid_t pid, std::string_view field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, field.size(), field) == 0 && line.size() > field.size() && line[field.size()] == ':') {
            return std::atoll(line.c_str() + field.size() + 1);
        }
    }
    throw std::runtime_error("no " + std::string(field) + " in /proc/PID/status");
}

}  // namespace

double cpuMs(const rusage& usage) {
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

SchedulerCount operator-(const SchedulerCount& a, const SchedulerCount& b) {
    return {a.cpu - b.cpu, a.wakeUps - b.wakeUps};
}

PtyChild::PtyChild(const Options& options, bool startPipe) : emulator_(options.rows, options.columns) {
    if (!options.log.empty()) log_.open(options.log, std::ios::binary);
    int pipeFds[2] = {-1, -1};
    if (startPipe && pipe(pipeFds) != 0) throw std::runtime_error("pipe");
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
    spawnedAt_ = Clock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty");
    if (pid_ == 0) {
        if (startPipe) {
            close(pipeFds[0]);
            if (pipeFds[1] != START_FD) {
                dup2(pipeFds[1], START_FD);
                close(pipeFds[1]);
            }
        }
        if (chdir(options.dir.c_str()) != 0) _exit(126);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("LINES");
        unsetenv("COLUMNS");
        execvp(options.command[0], options.command.data());
        _exit(127);
    }
    if (startPipe) {
        close(pipeFds[1]);
        startFd_ = pipeFds[0];
    }
}

PtyChild::~PtyChild() {
    if (!reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(master_);
    if (startFd_ >= 0) close(startFd_);
}

bool PtyChild::shows(std::string_view text) const {
    return emulator_.text().find(text) != std::string::npos;
}

void PtyChild::send(std::string_view keys) {
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
        throw std::runtime_error("writing keys");
    }
}

bool PtyChild::readUntil(const Until& until) {
    for (;;) {
        if (until.done()) return true;
        if (ended_) return false;
        const Duration left = until.deadline - Clock::now();
        if (left <= Duration::zero()) return false;
        if (!readOnce(until.quiet ? std::min(left, *until.quiet) : left) && until.quiet) return false;
    }
}

void PtyChild::readFor(Duration length) {
    readUntil({Clock::now() + length});
}

void PtyChild::readUntilQuiet(Duration quiet) {
    readUntil({Clock::now() + seconds(1), [] { return false; }, quiet});
}

void PtyChild::waitFor(std::string_view text, Duration within, const char* step) {
    if (!readUntil({Clock::now() + within, [&] { return shows(text); }})) {
        throw std::runtime_error("no \"" + std::string(text) + "\" on the screen " + step);
    }
}

SchedulerCount PtyChild::scheduler() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/schedstat");
    long long onCpu = -1;
    stat >> onCpu;
    if (onCpu < 0) throw std::runtime_error("no /proc/PID/schedstat");
    return {std::chrono::nanoseconds(onCpu), statusField(pid_, "voluntary_ctxt_switches")};
}

Instant PtyChild::reportedStart() {
    char line[64] = {};
    const ssize_t count = read(startFd_, line, sizeof line - 1);
    long long start = 0;
    if (count <= 0 || std::sscanf(line, "start %lld", &start) != 1) throw std::runtime_error("no start reported");
    return Instant(std::chrono::nanoseconds(start));
}

void PtyChild::signal(int number) {
    kill(pid_, number);
}

Exit PtyChild::finish(Duration within) {
    readFor(within);
    if (!ended_) throw std::runtime_error("the program did not end");
    int status = 0;
    rusage usage{};
    wait4(pid_, &status, 0, &usage);
    reaped_ = true;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return {code, usage};
}

bool PtyChild::readOnce(Duration timeout) {
    pollfd watched{master_, POLLIN, 0};
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(timeout).count();
    const timespec wait{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    const int ready = ppoll(&watched, 1, &wait, nullptr);
    if (ready < 0 && errno == EINTR) return true;
    if (ready <= 0) return false;
    char buffer[65536];
    const ssize_t count = read(master_, buffer, sizeof buffer);
    const Instant at = Clock::now();
    if (count <= 0) {
        ended_ = true;  // EIO: the slave side is closed
        return false;
    }
    const auto size = static_cast<std::size_t>(count);
    chunks_.push_back({at, std::string(buffer, size)});
    bytes_ += size;
    emulator_.feed(buffer, size);
    if (log_.is_open()) log_.write(buffer, count);
    return true;
}

}  // namespace lexumo::bench
