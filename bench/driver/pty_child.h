#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/testing/pty/pty_program.h"
#include "emulator.h"
#include "measure_time.h"
#include "options.h"
#include "updates.h"

namespace lexumo::bench {

struct Exit {
    int status;  // exit status, or 128 + signal
    rusage usage;
};

double cpuMs(const rusage& usage);

// What the scheduler has counted for a process: its CPU time and how often
// it went to sleep of its own accord (each such sleep ends in a wake-up).
struct SchedulerCount {
    Duration cpu;
    long long wakeUps;
};

SchedulerCount operator-(const SchedulerCount& a, const SchedulerCount& b);

// The program under test on a pseudo-terminal of its own: its window size
// set, TERM=xterm-256color in a UTF-8 locale, keys typed in, and every chunk
// of its output timestamped as it is read and fed to the emulator. With `startPipe`, descriptor 3 of the program is a pipe on which
// it reports a moment ("start NANOSECONDS").
class PtyChild {
public:
    PtyChild(const Options& options, bool startPipe);
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    Instant spawnedAt() const { return spawnedAt_; }
    const std::vector<Chunk>& chunks() const { return chunks_; }
    std::size_t bytes() const { return bytes_; }
    bool shows(std::string_view text) const;

    void send(std::string_view keys);

    // The one wait of the driver: reads what arrives until `done` holds
    // (checked after every chunk), nothing has come for `quiet`, the
    // program's output ends or `deadline` passes. True when done.
    struct Until {
        Instant deadline;
        std::function<bool()> done = [] { return false; };
        std::optional<Duration> quiet = std::nullopt;
    };
    bool readUntil(const Until& until);

    void readFor(Duration length);
    void readUntilQuiet(Duration quiet);
    // Throws when `text` is not on the screen within `within`.
    void waitFor(std::string_view text, Duration within, const char* step);

    SchedulerCount scheduler() const;
    // The moment the program reported on descriptor 3.
    Instant reportedStart();
    void signal(int number);
    // Reads the output to its end and reaps the program.
    Exit finish(Duration within);

private:
    // One poll and read; false when nothing came within `timeout`.
    bool readOnce(Duration timeout);

    Emulator emulator_;
    std::ofstream log_;
    Instant spawnedAt_{};
    testing::PtyProgram program_;
    std::vector<Chunk> chunks_;
    std::size_t bytes_ = 0;
};

}  // namespace lexumo::bench
