/*
 * Drives the program under test and collects what it prints. The waits all run through readUntil,
 * which calls readOnce for one chunk at a time; that stamps the chunk, stores it, feeds the
 * emulator and writes the log. Screen checks therefore see only output that some wait has already
 * read. CPU and wake-up counts come from /proc, so they must be taken before finish reaps the
 * program.
 */
#include "pty_child.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace lexumo::bench {
namespace {

long long statusField(pid_t pid, std::string_view field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // The name must start the line and end at the colon, so "voluntary_ctxt_switches" does not
        // match the "nonvoluntary_ctxt_switches" line.
        if (line.compare(0, field.size(), field) == 0 && line.size() > field.size() && line[field.size()] == ':') {
            return std::atoll(line.c_str() + field.size() + 1);
        }
    }
    throw std::runtime_error("no " + std::string(field) + " in /proc/PID/status");
}

testing::PtySetup setupOf(const Options& options, bool startPipe) {
    testing::PtySetup setup;
    setup.argv.assign(options.command.begin(), options.command.end() - 1);  // without the closing null
    setup.environment = {"TERM=" + options.term, "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "LINES", "COLUMNS"};
    setup.directory = options.dir;
    setup.rows = options.rows;
    setup.columns = options.columns;
    setup.reportPipe = startPipe;
    return setup;
}

}  // namespace

double cpuMs(const rusage& usage) {
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

SchedulerCount operator-(const SchedulerCount& a, const SchedulerCount& b) {
    return {a.cpu - b.cpu, a.wakeUps - b.wakeUps};
}

// Members are initialised in their declared order, so spawnedAt_ is read before program_ is built
// and times counted from it include the spawn.
PtyChild::PtyChild(const Options& options, bool startPipe)
    : emulator_(options.rows, options.columns), spawnedAt_(Clock::now()), program_(setupOf(options, startPipe)) {
    if (!options.log.empty()) log_.open(options.log, std::ios::binary);
}

bool PtyChild::shows(std::string_view text) const {
    return emulator_.text().find(text) != std::string::npos;
}

void PtyChild::send(std::string_view keys) {
    program_.type(keys);
}

bool PtyChild::readUntil(const Until& until) {
    for (;;) {
        if (until.done()) return true;
        if (program_.ended()) return false;
        const Duration left = until.deadline - Clock::now();
        if (left <= Duration::zero()) return false;
        // A silent read ends the wait only when quiet is set; otherwise the loop goes round to
        // check the end and the deadline. With quiet at 100 ms and 30 ms left, it waits 30 ms.
        if (!readOnce(until.quiet ? std::min(left, *until.quiet) : left) && until.quiet) return false;
    }
}

void PtyChild::readFor(Duration length) {
    readUntil({Clock::now() + length});
}

void PtyChild::readUntilQuiet(Duration quiet) {
    // The one-second deadline bounds the wait when output never pauses.
    readUntil({Clock::now() + seconds(1), [] { return false; }, quiet});
}

void PtyChild::waitFor(std::string_view text, Duration within, const char* step) {
    if (!readUntil({Clock::now() + within, [&] { return shows(text); }})) {
        throw std::runtime_error("no \"" + std::string(text) + "\" on the screen " + step);
    }
}

SchedulerCount PtyChild::scheduler() const {
    std::ifstream stat("/proc/" + std::to_string(program_.pid()) + "/schedstat");
    long long onCpu = -1;
    stat >> onCpu;
    // The -1 survives when the file cannot be opened, which tells failure from a true count of 0.
    if (onCpu < 0) throw std::runtime_error("no /proc/PID/schedstat");
    return {std::chrono::nanoseconds(onCpu), statusField(program_.pid(), "voluntary_ctxt_switches")};
}

Instant PtyChild::reportedStart() {
    char line[64] = {};
    const ssize_t count = read(program_.reportPipe(), line, sizeof line - 1);
    long long start = 0;
    if (count <= 0 || std::sscanf(line, "start %lld", &start) != 1) throw std::runtime_error("no start reported");
    return Instant(std::chrono::nanoseconds(start));
}

void PtyChild::signal(int number) {
    program_.signal(number);
}

Exit PtyChild::finish(Duration within) {
    // The default done never holds, so this reads until the output ends or the time is up.
    readFor(within);
    if (!program_.ended()) throw std::runtime_error("the program did not end");
    const testing::PtyProgram::Exit exit = program_.reap();
    return {exit.status, exit.usage};
}

bool PtyChild::readOnce(Duration timeout) {
    std::string chunk;
    if (!program_.read(timeout, chunk)) return false;
    // Stamped before the emulator and log do their work, so their cost stays out of this chunk's
    // time.
    chunks_.push_back({Clock::now(), chunk});
    bytes_ += chunk.size();
    emulator_.feed(chunk.data(), chunk.size());
    if (log_.is_open()) log_.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    return true;
}

}  // namespace lexumo::bench
