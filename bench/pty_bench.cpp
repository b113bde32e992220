// Runs a program on a pseudo-terminal of its own, as a user's terminal would,
// and measures it from outside: when its output arrives, how many bytes it
// sends, what it costs in CPU and memory. The output also goes through a
// terminal emulator (libvterm), so that the steps wait for what the screen
// shows, not for guessed byte patterns.
//
//   pty_bench SCENARIO [--rows R] [--cols C] [--players P] [--runs N]
//             [--seconds S] [--dir D] [--round-only 1] [--log FILE]
//             -- PROGRAM [ARGUMENTS...]
//
// Scenarios:
//   startup  start to the title screen drawn, N runs, each ended by SIGTERM
//   idle     the title screen's key wait for S seconds, then its key
//   game     the whole game with P players: title, registration, one round,
//            scores, "q"
//   echo     the registration of P players, each typing 30 keys, every
//            echo timed
//   bounce   N keys sent to bounce, each timed until it comes back
//   probe    one round of round_probe, timed against the start it reports
//   ticks    30 updates of naive_ticks, timed against the start it reports
//   run      runs the program to its end (Google Benchmark under a terminal)
//
// Prints key=value lines; times in milliseconds unless the key says so.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr long long MS = 1'000'000;
constexpr long long SECOND = 1'000'000'000;
// Chunks closer together than this belong to one update of the screen.
constexpr long long BURST_GAP = 20 * MS;
// The period of the round clock: 109 ticks of the 18.2065 Hz system timer.
constexpr double TICK_PERIOD_NS = 109.0 / 18.2065 * 1e9;
constexpr int ROUND_TICKS = 30;
constexpr int START_FD = 3;

long long monotonicNs() {
    timespec moment{};
    clock_gettime(CLOCK_MONOTONIC, &moment);
    return moment.tv_sec * SECOND + moment.tv_nsec;
}

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Options {
    std::string scenario;
    int rows = 25;
    int columns = 80;
    int players = 1;
    int runs = 20;
    int seconds = 10;
    bool roundOnly = false;  // the game ends by SIGTERM after the round
    std::string dir = ".";
    std::string log;  // where the program's output is kept, if anywhere
    std::vector<char*> command;
};

void print(const std::string& key, double value) {
    std::printf("%s=%.4g\n", key.c_str(), value);
}

void print(const std::string& key, long long value) {
    std::printf("%s=%lld\n", key.c_str(), value);
}

void print(const std::string& key, const std::string& value) {
    std::printf("%s=%s\n", key.c_str(), value.c_str());
}

double toMs(long long ns) {
    return static_cast<double>(ns) / MS;
}

// Median, mean, min and max of a set of figures, printed as key_median...
void printSpread(const std::string& key, std::vector<double> values) {
    if (values.empty()) return;
    std::sort(values.begin(), values.end());
    double sum = 0;
    for (double v : values) sum += v;
    print(key + "_median", values[values.size() / 2]);
    print(key + "_mean", sum / static_cast<double>(values.size()));
    print(key + "_min", values.front());
    print(key + "_max", values.back());
    print(key + "_count", static_cast<long long>(values.size()));
}

// What the terminal shows, kept up to date with the program's output.
class Emulator {
public:
    Emulator(int rows, int columns) : rows_(rows), columns_(columns), vt_(vterm_new(rows, columns)) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
    }
    ~Emulator() { vterm_free(vt_); }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    void feed(const char* bytes, std::size_t size) { vterm_input_write(vt_, bytes, size); }

    // The visible printable ASCII characters, row by row, without blanks:
    // texts are found in it whether the cells are doubled or not.
    std::string text() const {
        std::string text;
        for (int row = 0; row < rows_; ++row) {
            for (int column = 0; column < columns_; ++column) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
                const uint32_t ch = cell.chars[0];
                if (ch > ' ' && ch < 127) text += static_cast<char>(ch);
            }
        }
        return text;
    }

private:
    int rows_;
    int columns_;
    VTerm* vt_;
    VTermScreen* screen_;
};

struct Chunk {
    long long at;  // when it was read
    std::size_t size;
};

struct Burst {
    long long first;
    long long last;
    std::size_t bytes;
};

// The chunks from `from` on, grouped into updates.
std::vector<Burst> bursts(const std::vector<Chunk>& chunks, std::size_t from, std::size_t to) {
    std::vector<Burst> result;
    for (std::size_t i = from; i < to; ++i) {
        if (result.empty() || chunks[i].at - result.back().last > BURST_GAP) {
            result.push_back({chunks[i].at, chunks[i].at, 0});
        }
        result.back().last = chunks[i].at;
        result.back().bytes += chunks[i].size;
    }
    return result;
}

struct Exit {
    int status;  // exit status, or 128 + signal
    rusage usage;
};

double cpuMs(const rusage& usage) {
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The program under test on the slave side of a pseudo-terminal.
class Child {
public:
    Child(const Options& options, bool startPipe) : emulator_(options.rows, options.columns) {
        if (!options.log.empty()) log_.open(options.log, std::ios::binary);
        int pipeFds[2] = {-1, -1};
        if (startPipe && pipe(pipeFds) != 0) throw Failure("pipe");
        winsize size{};
        size.ws_row = static_cast<unsigned short>(options.rows);
        size.ws_col = static_cast<unsigned short>(options.columns);
        spawnedAt_ = monotonicNs();
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ < 0) throw Failure("forkpty");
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

    ~Child() {
        if (!reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(master_);
        if (startFd_ >= 0) close(startFd_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    long long spawnedAt() const { return spawnedAt_; }
    const std::vector<Chunk>& chunks() const { return chunks_; }
    std::size_t bytes() const { return bytes_; }
    bool has(std::string_view text) const { return emulator_.text().find(text) != std::string::npos; }

    void send(std::string_view keys) {
        if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
            throw Failure("writing keys");
        }
    }

    // Reads what arrives until `done` holds (checked after every chunk) or
    // `deadline` passes; true when done.
    bool readUntil(const std::function<bool()>& done, long long deadline) {
        for (;;) {
            if (done()) return true;
            if (ended_) return false;
            const long long left = deadline - monotonicNs();
            if (left <= 0) return false;
            readOnce(left);
        }
    }

    void readFor(long long length) {
        readUntil([] { return false; }, monotonicNs() + length);
    }

    // Reads until nothing has come for `quiet`.
    void readUntilQuiet(long long quiet, long long deadline) {
        while (!ended_ && monotonicNs() < deadline) {
            if (!readOnce(quiet)) return;
        }
    }

    void waitFor(std::string_view text, long long within, const char* step) {
        if (!readUntil([&] { return has(text); }, monotonicNs() + within)) {
            throw Failure(std::string("no \"") + std::string(text) + "\" on the screen " + step);
        }
    }

    // CPU time the program has used, from the scheduler's own count.
    long long cpuNs() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/schedstat");
        long long onCpu = -1;
        stat >> onCpu;
        if (onCpu < 0) throw Failure("no /proc/PID/schedstat");
        return onCpu;
    }

    // The moment the round clock started, as the probe reports it.
    long long reportedStart() {
        char line[64] = {};
        const ssize_t count = read(startFd_, line, sizeof line - 1);
        long long start = 0;
        if (count <= 0 || std::sscanf(line, "start %lld", &start) != 1) throw Failure("no start reported");
        return start;
    }

    void signal(int number) { kill(pid_, number); }

    // Reads the output to its end and reaps the program.
    Exit finish(long long within) {
        const long long deadline = monotonicNs() + within;
        readUntil([] { return false; }, deadline);
        if (!ended_) {
            throw Failure("the program did not end");
        }
        int status = 0;
        rusage usage{};
        wait4(pid_, &status, 0, &usage);
        reaped_ = true;
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return {code, usage};
    }

private:
    // One poll and read; false when nothing came within `timeout`.
    bool readOnce(long long timeout) {
        pollfd watched{master_, POLLIN, 0};
        const timespec wait{static_cast<time_t>(timeout / SECOND), static_cast<long>(timeout % SECOND)};
        const int ready = ppoll(&watched, 1, &wait, nullptr);
        if (ready < 0 && errno == EINTR) return true;
        if (ready <= 0) return false;
        char buffer[65536];
        const ssize_t count = read(master_, buffer, sizeof buffer);
        const long long at = monotonicNs();
        if (count <= 0) {
            ended_ = true;  // EIO: the slave side is closed
            return false;
        }
        chunks_.push_back({at, static_cast<std::size_t>(count)});
        bytes_ += static_cast<std::size_t>(count);
        emulator_.feed(buffer, static_cast<std::size_t>(count));
        if (log_.is_open()) log_.write(buffer, count);
        return true;
    }

    Emulator emulator_;
    std::ofstream log_;
    pid_t pid_ = -1;
    int master_ = -1;
    int startFd_ = -1;
    long long spawnedAt_ = 0;
    bool ended_ = false;
    bool reaped_ = false;
    std::vector<Chunk> chunks_;
    std::size_t bytes_ = 0;
};

const char* const TITLE_PROMPT = "PRESSANYKEYTOSTARTGAME";

// Sends `key` and returns how long until the screen shows `echo`.
double echoMs(Child& child, std::string_view key, const std::string& echo) {
    const long long sent = monotonicNs();
    child.send(key);
    child.waitFor(echo, 2 * SECOND, "after a key");
    return toMs(child.chunks().back().at - sent);
}

// The least-squares line through the lateness figures of ticks 1 to n:
// how much later tick n comes than tick 1 on it (what adds up, without one
// tick's noise), and twice the standard error of that rise (what noise alone
// would give in about 95% of rounds).
struct Trend {
    double rise;
    double noise;
};

Trend trend(const std::vector<double>& lateness) {
    const double n = static_cast<double>(lateness.size());
    double meanK = 0, meanL = 0;
    for (std::size_t i = 0; i < lateness.size(); ++i) {
        meanK += static_cast<double>(i + 1) / n;
        meanL += lateness[i] / n;
    }
    double sumKK = 0, sumKL = 0;
    for (std::size_t i = 0; i < lateness.size(); ++i) {
        const double k = static_cast<double>(i + 1) - meanK;
        sumKK += k * k;
        sumKL += k * (lateness[i] - meanL);
    }
    const double slope = sumKL / sumKK;
    double residuals = 0;
    for (std::size_t i = 0; i < lateness.size(); ++i) {
        const double fitted = meanL + slope * (static_cast<double>(i + 1) - meanK);
        residuals += (lateness[i] - fitted) * (lateness[i] - fitted);
    }
    const double slopeError = std::sqrt(residuals / (n - 2) / sumKK);
    return {slope * (n - 1), 2 * slopeError * (n - 1)};
}

// Each update's first byte against the schedule start + k x period: the
// lateness of ticks 1 to 30 (the 30th is the time's-up screen) and the bytes
// of the 29 stars.
void printTicks(const std::vector<Burst>& updates, long long reference) {
    std::vector<double> lateness;
    std::vector<double> starBytes;
    std::string latenessList;
    for (int k = 1; k <= ROUND_TICKS; ++k) {
        const Burst& update = updates[static_cast<std::size_t>(k - 1)];
        const double due = static_cast<double>(reference) + k * TICK_PERIOD_NS;
        const double late = (static_cast<double>(update.first) - due) / MS;
        lateness.push_back(late);
        char item[32];
        std::snprintf(item, sizeof item, "%s%.2f", k > 1 ? "," : "", late);
        latenessList += item;
        if (k < ROUND_TICKS) starBytes.push_back(static_cast<double>(update.bytes));
    }
    printSpread("tick_late", lateness);
    print("tick_late_1", lateness.front());
    print("tick_late_30", lateness.back());
    print("tick_late_30_less_1", lateness.back() - lateness.front());
    const Trend drift = trend(lateness);
    print("tick_drift_1_to_30", drift.rise);
    print("tick_drift_noise", drift.noise);
    print("tick_late_list", latenessList);
    printSpread("star_bytes", starBytes);
}

// From the play screen to the key after "PRESS ANY KEY TO ENTER SCORES".
// Ticks are timed against the round clock's start when the program reports
// it (the probe); else the first byte of the play screen stands for it.
void measureRound(Child& child, bool startReported) {
    const std::size_t before = child.chunks().size();
    child.waitFor("SCOREBOARD", 15 * SECOND, "for the play screen");
    child.waitFor("TIMER", 15 * SECOND, "for the play screen");
    const std::optional<long long> startFromProgram =
        startReported ? std::optional<long long>(child.reportedStart()) : std::nullopt;
    std::size_t first = child.chunks().size() - 1;
    while (first > before && child.chunks()[first].at - child.chunks()[first - 1].at < 5 * MS) --first;
    const long long playShown = child.chunks()[first].at;
    child.readUntilQuiet(50 * MS, monotonicNs() + SECOND);
    std::size_t playBytes = 0;
    for (std::size_t i = first; i < child.chunks().size(); ++i) playBytes += child.chunks()[i].size;
    print("play_screen_bytes", static_cast<long long>(playBytes));

    const long long cpuBefore = child.cpuNs();
    const std::size_t bytesBefore = child.bytes();
    const std::size_t roundFirst = child.chunks().size();
    child.waitFor("PRESSANYKEYTOSEELASTBOARD", 200 * SECOND, "at the end of the round");
    const std::vector<Burst> updates = bursts(child.chunks(), roundFirst, child.chunks().size());
    if (updates.size() < ROUND_TICKS) throw Failure("fewer updates than ticks in the round");

    printTicks(updates, startFromProgram.value_or(playShown));
    print("time_up_bytes_to_prompt", static_cast<long long>(updates[ROUND_TICKS - 1].bytes));

    const long long keySent = monotonicNs();
    const std::size_t boardFirst = child.chunks().size();
    child.send("x");
    child.waitFor("PRESSANYKEYTOENTERSCORES", 10 * SECOND, "after the time's-up key");
    const double boardMs = toMs(child.chunks().back().at - keySent);
    child.readUntilQuiet(30 * MS, monotonicNs() + SECOND);
    const long long cpuAfter = child.cpuNs();
    const long long roundEnd = monotonicNs();
    std::size_t boardBytes = 0;
    for (std::size_t i = boardFirst; i < child.chunks().size(); ++i) boardBytes += child.chunks()[i].size;
    print("last_board_key_ms", boardMs);
    print("last_board_bytes", static_cast<long long>(boardBytes));
    print("round_wall_s", static_cast<double>(roundEnd - playShown) / SECOND);
    print("round_cpu_ms", toMs(cpuAfter - cpuBefore));
    print("round_bytes", static_cast<long long>(child.bytes() - bytesBefore));
    print("round_updates", static_cast<long long>(updates.size()));
}

void runStartup(const Options& options) {
    std::vector<double> drawn, cpu;
    long long titleBytes = 0;
    long peakRss = 0;
    int status = 0;
    for (int run = 0; run < options.runs; ++run) {
        Child child(options, false);
        child.waitFor(TITLE_PROMPT, 5 * SECOND, "at start-up");
        drawn.push_back(toMs(child.chunks().back().at - child.spawnedAt()));
        cpu.push_back(toMs(child.cpuNs()));
        child.readUntilQuiet(30 * MS, monotonicNs() + SECOND);
        titleBytes = static_cast<long long>(child.bytes());
        child.signal(SIGTERM);
        const Exit end = child.finish(5 * SECOND);
        peakRss = std::max(peakRss, end.usage.ru_maxrss);
        status = end.status;
    }
    printSpread("startup_ms", drawn);
    printSpread("startup_cpu_ms", cpu);
    print("title_bytes", titleBytes);
    print("startup_peak_rss_kib", static_cast<long long>(peakRss));
    print("sigterm_status", static_cast<long long>(status));
}

void runIdle(const Options& options) {
    Child child(options, false);
    child.waitFor(TITLE_PROMPT, 5 * SECOND, "at start-up");
    child.readUntilQuiet(100 * MS, monotonicNs() + SECOND);
    const long long cpuBefore = child.cpuNs();
    const std::size_t bytesBefore = child.bytes();
    const std::size_t chunksBefore = child.chunks().size();
    const long long start = monotonicNs();
    child.readFor(options.seconds * SECOND);
    const long long cpuAfter = child.cpuNs();
    const long long length = monotonicNs() - start;
    const std::vector<Burst> updates = bursts(child.chunks(), chunksBefore, child.chunks().size());
    const auto bytes = static_cast<long long>(child.bytes() - bytesBefore);
    print("idle_wall_s", static_cast<double>(length) / SECOND);
    print("idle_cpu_ms", toMs(cpuAfter - cpuBefore));
    print("idle_core_percent", 100.0 * static_cast<double>(cpuAfter - cpuBefore) / static_cast<double>(length));
    print("idle_updates", static_cast<long long>(updates.size()));
    print("idle_bytes", bytes);
    print("bytes_per_blink", updates.empty() ? 0.0 : static_cast<double>(bytes) / static_cast<double>(updates.size()));
    print("title_key_ms", echoMs(child, "x", "HOWMANYPEOPLE"));
    child.signal(SIGTERM);
    child.finish(5 * SECOND);
}

std::string initialsOf(int player) {
    return std::string(3, static_cast<char>('A' + player - 1));
}

// Types `entry` key by key at the prompt, each echo timed; waits between
// keys as a typist would, so that keys fall at every point of the blink.
void typeTimed(Child& child, const std::string& prompt, const std::string& entry,
               std::vector<double>& echoes) {
    for (std::size_t n = 1; n <= entry.size(); ++n) {
        child.readFor(static_cast<long long>(echoes.size() * 37 % 200) * MS);
        echoes.push_back(echoMs(child, entry.substr(n - 1, 1), prompt + entry.substr(0, n)));
    }
}

void printEchoes(const std::string& key, const std::vector<double>& echoes) {
    printSpread(key, echoes);
    std::string list;
    for (double ms : echoes) {
        char item[32];
        std::snprintf(item, sizeof item, "%s%.2f", list.empty() ? "" : ",", ms);
        list += item;
    }
    print(key + "_list", list);
    print(key + "_over_5",
          static_cast<long long>(std::count_if(echoes.begin(), echoes.end(), [](double ms) { return ms > 5; })));
}

// Title, count and the initials of `players` players, each typed as
// `length` letters (line entry keeps them all; the game cuts them to 3).
std::vector<double> registerTimed(Child& child, int players, std::size_t length) {
    print("title_key_ms", echoMs(child, "x", "HOWMANYPEOPLE"));
    child.send(std::to_string(players));
    std::vector<double> echoes;
    for (int player = 1; player <= players; ++player) {
        const std::string prompt = "PLAYER#" + std::to_string(player) + "?";
        child.waitFor(prompt, 5 * SECOND, "for the initials");
        std::string entry = initialsOf(player);
        entry.resize(length, entry.front());
        typeTimed(child, prompt, entry, echoes);
        child.send("\r");
    }
    return echoes;
}

void runGame(const Options& options) {
    Child child(options, false);
    child.waitFor(TITLE_PROMPT, 5 * SECOND, "at start-up");
    print("startup_ms", toMs(child.chunks().back().at - child.spawnedAt()));
    child.readUntilQuiet(30 * MS, monotonicNs() + SECOND);
    print("title_bytes", static_cast<long long>(child.bytes()));
    printEchoes("echo40_ms", registerTimed(child, options.players, 8));
    child.waitFor("APPRECIATED", 5 * SECOND, "for the get-ready screen");
    measureRound(child, false);
    if (options.roundOnly) {
        child.signal(SIGTERM);
        const Exit end = child.finish(5 * SECOND);
        print("peak_rss_kib", static_cast<long long>(end.usage.ru_maxrss));
        return;
    }

    const std::size_t scoresFirst = child.bytes();
    child.send(" ");
    std::vector<double> echoes80;
    for (int player = 1; player <= options.players; ++player) {
        const std::string prompt = "WHATIS" + initialsOf(player) + "'sSCORETHISROUND?";
        child.waitFor(prompt, 5 * SECOND, "for the score entry");
        if (player == 1) {
            child.readUntilQuiet(30 * MS, monotonicNs() + SECOND);
            print("score_screen_bytes", static_cast<long long>(child.bytes() - scoresFirst));
        }
        typeTimed(child, prompt, "12345", echoes80);
        child.send("\r");
    }
    printEchoes("echo80_ms", echoes80);
    const std::size_t totalsFirst = child.bytes();
    child.waitFor("PRESS'Q'TOQUIT", 5 * SECOND, "for the totals");
    child.readUntilQuiet(30 * MS, monotonicNs() + SECOND);
    print("totals_screen_bytes", static_cast<long long>(child.bytes() - totalsFirst));
    child.send("q");
    const Exit end = child.finish(5 * SECOND);
    print("exit_status", static_cast<long long>(end.status));
    print("game_cpu_ms", cpuMs(end.usage));
    print("game_wall_s", static_cast<double>(monotonicNs() - child.spawnedAt()) / SECOND);
    print("peak_rss_kib", static_cast<long long>(end.usage.ru_maxrss));
    print("total_bytes", static_cast<long long>(child.bytes()));
}

// Line entry alone: the initials of every player typed long.
void runEcho(const Options& options) {
    Child child(options, false);
    child.waitFor(TITLE_PROMPT, 5 * SECOND, "at start-up");
    printEchoes("echo40_ms", registerTimed(child, options.players, 30));
    child.signal(SIGTERM);
    child.finish(5 * SECOND);
}

// The bare round trip through the terminal: bounce sends each key back.
void runBounce(const Options& options) {
    Child child(options, false);
    std::vector<double> echoes;
    for (int key = 0; key < options.runs; ++key) {
        child.readFor(static_cast<long long>(key * 37 % 200) * MS);
        const std::size_t before = child.chunks().size();
        const long long sent = monotonicNs();
        child.send("a");
        if (!child.readUntil([&] { return child.chunks().size() > before; }, monotonicNs() + 2 * SECOND)) {
            throw Failure("no byte came back");
        }
        echoes.push_back(toMs(child.chunks().back().at - sent));
    }
    printEchoes("bounce_ms", echoes);
    child.signal(SIGTERM);
    child.finish(5 * SECOND);
}

void runProbe(const Options& options) {
    Child child(options, true);
    measureRound(child, true);
    child.send(" ");
    const Exit end = child.finish(5 * SECOND);
    print("exit_status", static_cast<long long>(end.status));
    print("peak_rss_kib", static_cast<long long>(end.usage.ru_maxrss));
}

// A program that only ticks: its start from descriptor 3, then 30 updates.
void runTicks(const Options& options) {
    Child child(options, true);
    const Exit end = child.finish(200 * SECOND);
    const std::vector<Burst> updates = bursts(child.chunks(), 0, child.chunks().size());
    if (updates.size() < ROUND_TICKS) throw Failure("fewer updates than ticks");
    printTicks(updates, child.reportedStart());
    print("exit_status", static_cast<long long>(end.status));
}

void runToEnd(const Options& options) {
    Child child(options, false);
    const Exit end = child.finish(600 * SECOND);
    print("exit_status", static_cast<long long>(end.status));
}

Options parse(int argc, char** argv) {
    Options options;
    if (argc < 2) throw Failure("usage: pty_bench SCENARIO [options] -- PROGRAM [ARGUMENTS...]");
    options.scenario = argv[1];
    int i = 2;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; i += 2) {
        if (i + 1 >= argc) throw Failure(std::string("no value for ") + argv[i]);
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--rows") options.rows = std::atoi(value);
        else if (name == "--cols") options.columns = std::atoi(value);
        else if (name == "--players") options.players = std::atoi(value);
        else if (name == "--runs") options.runs = std::atoi(value);
        else if (name == "--seconds") options.seconds = std::atoi(value);
        else if (name == "--dir") options.dir = value;
        else if (name == "--log") options.log = value;
        else if (name == "--round-only") options.roundOnly = std::strcmp(value, "1") == 0;
        else throw Failure("unknown option " + name);
    }
    for (++i; i < argc; ++i) options.command.push_back(argv[i]);
    if (options.command.empty()) throw Failure("no program given after --");
    options.command.push_back(nullptr);
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        const Options options = parse(argc, argv);
        print("rows", static_cast<long long>(options.rows));
        print("cols", static_cast<long long>(options.columns));
        if (options.scenario == "startup") runStartup(options);
        else if (options.scenario == "idle") runIdle(options);
        else if (options.scenario == "game") runGame(options);
        else if (options.scenario == "echo") runEcho(options);
        else if (options.scenario == "bounce") runBounce(options);
        else if (options.scenario == "probe") runProbe(options);
        else if (options.scenario == "ticks") runTicks(options);
        else if (options.scenario == "run") runToEnd(options);
        else throw Failure("unknown scenario " + options.scenario);
    } catch (const std::exception& failure) {
        std::printf("error=%s\n", failure.what());
        return 1;
    }
}
