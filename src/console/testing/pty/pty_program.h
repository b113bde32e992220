#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lexumo::testing {

// How a program is started on a pseudo-terminal.
struct PtySetup {
    std::vector<std::string> argv;  // found on PATH
    // Over the environment inherited: "NAME=value" sets, a bare "NAME" removes.
    std::vector<std::string> environment;
    std::filesystem::path directory;  // empty: the current one
    int rows = 25;
    int columns = 80;
    // Descriptor 3 of the program is a pipe the driver reads (reportPipe()).
    bool reportPipe = false;
};

// A program on the far side of a pseudo-terminal of its own, as a terminal
// window runs it: its session's controlling terminal, all three standard
// streams on it. The driver types, reads what the program writes, and
// closes the terminal as a closed window does. The tests and the benchmark
// driver share it.
class PtyProgram {
public:
    explicit PtyProgram(const PtySetup& setup);
    // Kills the program if it still runs, and reaps it.
    ~PtyProgram();
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    pid_t pid() const { return pid_; }
    // The read end of descriptor 3's pipe, or -1.
    int reportPipe() const { return reportPipe_; }

    // Appends to `output` what the program has written, waiting up to
    // `timeout` for it. False when nothing came in time or its output ended
    // (ended() says which).
    bool read(std::chrono::nanoseconds timeout, std::string& output);
    // True once the program's side of the terminal is closed.
    bool ended() const { return ended_; }

    // Types `bytes`; throws when they cannot all be written.
    void type(std::string_view bytes) const;
    void signal(int number) const;
    // Closes the terminal under the program, as a closed window does.
    void closeTerminal();

    struct Exit {
        int status;  // the exit status, or 128 + signal
        rusage usage;
    };
    // Waits for the program to end.
    Exit reap();

private:
    pid_t pid_ = -1;
    int controller_ = -1;
    int reportPipe_ = -1;
    bool ended_ = false;
    bool reaped_ = false;
};

}  // namespace lexumo::testing
