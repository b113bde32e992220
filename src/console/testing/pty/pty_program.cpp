/*
 * Starts a program on a new pseudo-terminal and drives it from the other end. The constructor
 * prepares the argument and environment arrays, then forks: the child executes the program, while
 * the parent keeps the controller descriptor and, if asked for, the read end of a report pipe.
 * Reading and typing both go through that controller until closeTerminal gives it up. Once reap
 * has collected the exit status, the destructor neither kills nor waits.
 */
#include "pty_program.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace lexumo::testing {
namespace {

constexpr int REPORT_DESCRIPTOR = 3;

// The inherited environment with `settings` applied, made before the fork
// so the child only executes.
std::vector<std::string> environmentWith(const std::vector<std::string>& settings) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    // Settings apply in order, so a later one for the same name wins.
    for (const std::string& setting : settings) {
        const std::string name = setting.substr(0, setting.find('='));
        std::erase_if(environment, [&](const std::string& entry) {
            // The "=" is part of the comparison, so a setting for TERM leaves TERMINFO=... alone.
            return entry.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (setting.find('=') != std::string::npos) {
            environment.push_back(setting);
        }
    }
    return environment;
}

// The pointers lead into the strings' own buffers, so `texts` must outlive them unchanged. The
// closing null is how exec finds the end of the array.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

PtyProgram::PtyProgram(const PtySetup& setup) {
    std::vector<std::string> argv = setup.argv;
    std::vector<std::string> environment = environmentWith(setup.environment);
    const std::vector<char*> arguments = pointersTo(argv);
    const std::vector<char*> variables = pointersTo(environment);
    int report[2] = {-1, -1};
    if (setup.reportPipe && pipe(report) != 0) {
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    winsize size{};
    size.ws_row = static_cast<unsigned short>(setup.rows);
    size.ws_col = static_cast<unsigned short>(setup.columns);
    pid_ = forkpty(&controller_, nullptr, nullptr, &size);
    if (pid_ < 0) {
        throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
    }
    if (pid_ == 0) {
        if (setup.reportPipe) {
            close(report[0]);
            // If the pipe's write end is already descriptor 3, closing it here would lose it.
            if (report[1] != REPORT_DESCRIPTOR) {
                dup2(report[1], REPORT_DESCRIPTOR);
                close(report[1]);
            }
        }
        if (!setup.directory.empty() && chdir(setup.directory.c_str()) != 0) {
            // _exit skips the exit handlers and stream buffers copied from the parent, which would
            // otherwise run or be flushed twice.
            _exit(126);
        }
        execvpe(arguments[0], arguments.data(), variables.data());
        _exit(127);
    }
    if (setup.reportPipe) {
        // The parent gives up its copy of the write end, or its reads of the pipe would never meet
        // end of file.
        close(report[1]);
        reportPipe_ = report[0];
    }
}

PtyProgram::~PtyProgram() {
    // After reap the process number may belong to another process, so it must not be signalled
    // here.
    if (!reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (controller_ >= 0) {
        close(controller_);
    }
    if (reportPipe_ >= 0) {
        close(reportPipe_);
    }
}

bool PtyProgram::read(std::chrono::nanoseconds timeout, std::string& output) {
    if (ended_ || controller_ < 0) {
        return false;
    }
    pollfd watched{controller_, POLLIN, 0};
    // A negative timeout becomes zero, a single look without waiting. 1.5 seconds splits into 1
    // second and 500,000,000 nanoseconds.
    const auto ns = std::max<std::chrono::nanoseconds::rep>(timeout.count(), 0);
    const timespec wait{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    int ready = ppoll(&watched, 1, &wait, nullptr);
    while (ready < 0 && errno == EINTR) {
        ready = ppoll(&watched, 1, &wait, nullptr);
    }
    if (ready <= 0) {
        return false;
    }
    char bytes[65536];
    const ssize_t count = ::read(controller_, bytes, sizeof bytes);
    if (count <= 0) {
        ended_ = true;  // EIO: the program's side is closed
        return false;
    }
    output.append(bytes, static_cast<std::size_t>(count));
    return true;
}

void PtyProgram::type(std::string_view bytes) const {
    if (write(controller_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("typing to the program failed");
    }
}

void PtyProgram::signal(int number) const {
    kill(pid_, number);
}

void PtyProgram::closeTerminal() {
    close(controller_);
    controller_ = -1;
}

PtyProgram::Exit PtyProgram::reap() {
    int status = 0;
    rusage usage{};
    wait4(pid_, &status, 0, &usage);
    reaped_ = true;
    // A program ended by SIGKILL, number 9, is reported as 137, the way a shell does it.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), usage};
}

}  // namespace lexumo::testing
