#pragma once

#include <sys/types.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/testing/wait.h"

namespace lexumo::testing {

// Where one of a child's standard streams goes.
struct Stream {
    enum class Kind { closed, null, inherited, pipe, descriptor, file, sameAsOutput };
    Kind kind = Kind::null;
    int descriptor = -1;
    std::filesystem::path file;

    static Stream closed() { return {Kind::closed, -1, {}}; }
    static Stream null() { return {Kind::null, -1, {}}; }  // /dev/null
    static Stream inherited() { return {Kind::inherited, -1, {}}; }  // this process's own
    static Stream pipe() { return {Kind::pipe, -1, {}}; }  // a pipe the test holds the other end of
    static Stream of(int open) { return {Kind::descriptor, open, {}}; }
    static Stream toFile(std::filesystem::path path) { return {Kind::file, -1, std::move(path)}; }  // written afresh
    static Stream sameAsOutput() { return {Kind::sameAsOutput, -1, {}}; }  // for the errors only
};

struct ChildSetup {
    // "NAME=value" sets a variable, a bare "NAME" removes it.
    std::vector<std::string> environment = {};
    bool emptyEnvironment = false;  // start from no variables at all
    std::filesystem::path directory = {};  // empty: this process's
    Stream input = Stream::null();
    Stream output = Stream::null();
    Stream errors = Stream::inherited();
    bool ownGroup = false;  // a process group of its own, signalled as one
    bool ownSession = false;  // spared by a signal to the test's group or terminal
    bool diesWithTest = true;  // killed should the test process die
};

// A child process, started at once and killed and reaped, if it has not
// ended, when this goes. Its status is the exit status or 128 + signal;
// 127 when the program could not be started or the body threw.
class Child {
public:
    // Runs `argv`, found on PATH.
    Child(const std::vector<std::string>& argv, const ChildSetup& setup = {});
    // Runs `body` in a copy of this process; its result is the exit status.
    Child(const std::function<int()>& body, const ChildSetup& setup = {});
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }

    // Closes the pipe to its standard input, which it reads as the end.
    void closeInput();
    // Its output pipe read up to and without the next "\n", or to the end.
    std::string readLine() const;
    // Its output pipe read to the end.
    std::string readAll() const;
    // Both pipes read to the end together, so that neither fills and stalls it.
    std::pair<std::string, std::string> readOutputAndErrors() const;

    int wait();
    // The status once it has ended, within `limit`.
    std::optional<int> waitFor(Milliseconds limit);
    // Sends `signal` to it, or to its group when it has one of its own.
    void kill(int signal = SIGKILL) const;

private:
    void start(const std::function<void()>& run, const ChildSetup& setup);

    pid_t pid_ = -1;
    bool ownGroup_ = false;
    std::optional<int> status_;
    int input_ = -1;
    int output_ = -1;
    int errors_ = -1;
};

struct CommandResult {
    int status;  // the exit status, or 128 + signal
    std::string output;
    std::string errors;
};

// Runs `argv` (found on PATH) with standard input closed, its output and
// errors captured, and waits for it.
CommandResult runCommand(const std::vector<std::string>& argv);

// Runs `body` in a copy of this process and waits for it: what it returns
// is the output, and the status is 0 once that is written. Its errors, and
// those of what it starts, go to this process's own, so that nothing it
// leaves running holds the output open.
CommandResult runInChild(const std::function<std::string()>& body);

}  // namespace lexumo::testing
