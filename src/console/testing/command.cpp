/*
 * Starts child processes with fork, wires up their three standard streams, and collects their
 * output and status. Both constructors hand start a function to run in the child; start prepares
 * the environment and descriptors before the fork and keeps the test's pipe ends afterwards. The
 * status is stored once the child is reaped, and wait, kill and the destructor look at it first,
 * since a pid may be reaped only once. Callers that capture output read it to the end before they
 * wait.
 */
#include "console/testing/command.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

namespace lexumo::testing {
namespace {

constexpr int NOT_STARTED = 127;

// An exit with 3 gives 3; a death by SIGKILL, signal 9, gives 137.
int statusOf(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

// Close-on-exec keeps the descriptor itself out of executed programs; the copy that dup2 makes in
// start does not carry the flag. The mode matters only where O_CREAT makes a file.
int openCloseOnExec(const char* path, int flags) {
    const int descriptor = ::open(path, flags | O_CLOEXEC, 0644);
    if (descriptor < 0) throw std::runtime_error(std::string("cannot open ") + path);
    return descriptor;
}

// The variables the child starts with: this process's, or none, changed
// as `settings` say. Made before the fork, where allocating is safe.
std::vector<std::string> environmentFor(const ChildSetup& setup) {
    std::vector<std::string> variables;
    if (!setup.emptyEnvironment) {
        for (char** variable = environ; *variable != nullptr; ++variable) variables.emplace_back(*variable);
    }
    for (const std::string& setting : setup.environment) {
        const std::string name = setting.substr(0, setting.find('='));
        // The old value goes even when a new one follows, so a name does not occur twice and a
        // later setting wins. The "=" in the prefix keeps PATH from removing PATHEXT.
        std::erase_if(variables, [&](const std::string& v) { return v.starts_with(name + "="); });
        // "TERM=" is longer than its name and sets an empty value; a bare "TERM" is not, and stays
        // removed.
        if (setting.size() > name.size()) variables.push_back(setting);
    }
    return variables;
}

// The pointers lead into `words`, which must outlive them unchanged. The closing null is what
// execvp and environ need to find the end.
std::vector<char*> pointersTo(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

// One standard stream of the child: the descriptor it is given (or -1 when
// it keeps or closes its own) and the test's end of a pipe.
struct Ends {
    int child = -1;
    int test = -1;
};

Ends endsFor(const Stream& stream, bool toChild) {
    switch (stream.kind) {
        case Stream::Kind::null:
            return {openCloseOnExec("/dev/null", O_RDWR)};
        case Stream::Kind::descriptor:
            // The copy is numbered 3 or higher, so that the child's dup2 calls onto 0 to 2 cannot
            // overwrite it, and closing it leaves the caller's descriptor open.
            return {::fcntl(stream.descriptor, F_DUPFD_CLOEXEC, 3)};
        case Stream::Kind::file:
            return {openCloseOnExec(stream.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC)};
        case Stream::Kind::pipe: {
            int ends[2];
            if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
            // pipe2 gives the read end first: the child reads its input from it, but writes its
            // output or errors to the second end.
            return toChild ? Ends{ends[0], ends[1]} : Ends{ends[1], ends[0]};
        }
        default:
            // Closed, inherited and sameAsOutput need no descriptor made here; the child deals
            // with them after the fork.
            return {};
    }
}

void closeIfOpen(int& descriptor) {
    if (descriptor >= 0) ::close(descriptor);
    descriptor = -1;
}

// Reads what `descriptor` has now into `text`; false at its end.
bool readInto(int descriptor, std::string& text) {
    char buffer[4096];
    const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    if (count > 0) text.append(buffer, static_cast<std::size_t>(count));
    // An interrupted read counts as more to come, so the caller tries again; other errors count as
    // the end.
    return count > 0 || (count < 0 && errno == EINTR);
}

}  // namespace

Child::Child(const std::vector<std::string>& argv, const ChildSetup& setup) {
    // execvp wants writable char pointers, so the words are copied; the copy lives until start has
    // forked.
    std::vector<std::string> words = argv;
    start(
        [args = pointersTo(words)] {
            ::execvp(args[0], args.data());
        },
        setup);
}

Child::Child(const std::function<int()>& body, const ChildSetup& setup) {
    start(
        [&body] {
            // This stays the status if the body throws. _exit then leaves without running the exit
            // handlers and stdio flushes copied from the test process.
            int status = NOT_STARTED;
            try {
                status = body();
            } catch (...) {
            }
            ::_exit(status);
        },
        setup);
}

void Child::start(const std::function<void()>& run, const ChildSetup& setup) {
    ownGroup_ = setup.ownGroup;
    std::vector<std::string> variables = environmentFor(setup);
    std::vector<char*> environment = pointersTo(variables);
    std::array<Stream, 3> streams = {setup.input, setup.output, setup.errors};
    std::array<Ends, 3> ends;
    // Opened before the fork, so that a failure throws in the test instead of being lost in the
    // child.
    for (int stream = 0; stream < 3; ++stream) ends[stream] = endsFor(streams[stream], stream == STDIN_FILENO);

    pid_ = ::fork();
    if (pid_ == 0) {
        // Output comes before errors, so sameAsOutput copies an output that is already redirected.
        for (int stream = 0; stream < 3; ++stream) {
            if (ends[stream].child >= 0) {
                ::dup2(ends[stream].child, stream);
            } else if (streams[stream].kind == Stream::Kind::closed) {
                ::close(stream);
            } else if (streams[stream].kind == Stream::Kind::sameAsOutput) {
                ::dup2(STDOUT_FILENO, stream);
            }
        }
        // A body runs on without an exec: its copies of the test's ends go
        // now, else its input would never end.
        for (Ends& end : ends) {
            closeIfOpen(end.test);
            closeIfOpen(end.child);
        }
        if (setup.ownSession) ::setsid();
        if (setup.ownGroup) ::setpgid(0, 0);
        if (setup.diesWithTest) ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (!setup.directory.empty() && ::chdir(setup.directory.c_str()) != 0) ::_exit(NOT_STARTED);
        // Set before run, so execvp searches the PATH of the child's own settings.
        environ = environment.data();
        run();
        ::_exit(NOT_STARTED);
    }
    // Were the test to keep a write end open, reading the output would not come to an end.
    for (Ends& end : ends) closeIfOpen(end.child);
    input_ = ends[STDIN_FILENO].test;
    output_ = ends[STDOUT_FILENO].test;
    errors_ = ends[STDERR_FILENO].test;
    if (pid_ < 0) {
        // The destructor does not run when a constructor throws, so the pipes are closed here.
        closeInput();
        closeIfOpen(output_);
        closeIfOpen(errors_);
        throw std::runtime_error("fork failed");
    }
}

Child::~Child() {
    // The pipes close first; a child still unreaped is then killed with SIGKILL and waited for, so
    // no zombie stays behind.
    closeInput();
    closeIfOpen(output_);
    closeIfOpen(errors_);
    if (!status_) {
        kill();
        wait();
    }
}

void Child::closeInput() { closeIfOpen(input_); }

std::string Child::readLine() const {
    std::string line;
    char byte = 0;
    // Reads one byte at a time, so that what follows the newline stays in the pipe for the next
    // read.
    for (ssize_t count; (count = ::read(output_, &byte, 1)) != 0;) {
        if (count < 0 && errno != EINTR) break;
        if (count < 0) continue;
        if (byte == '\n') break;
        line += byte;
    }
    return line;
}

std::string Child::readAll() const {
    std::string text;
    while (readInto(output_, text)) {
    }
    return text;
}

std::pair<std::string, std::string> Child::readOutputAndErrors() const {
    std::pair<std::string, std::string> texts;
    pollfd pipes[] = {{output_, POLLIN, 0}, {errors_, POLLIN, 0}};
    std::string* into[] = {&texts.first, &texts.second};
    while (pipes[0].fd >= 0 || pipes[1].fd >= 0) {
        if (::poll(pipes, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Tests revents for anything at all, since a closed pipe may report POLLHUP without
        // POLLIN.
        for (int i = 0; i < 2; ++i) {
            // A pipe done with is left out of the poll by a negative number.
            if (pipes[i].revents != 0 && !readInto(pipes[i].fd, *into[i])) pipes[i].fd = -1;
        }
    }
    return texts;
}

int Child::wait() {
    while (!status_) {
        int raw = 0;
        if (::waitpid(pid_, &raw, 0) == pid_) {
            status_ = statusOf(raw);
        } else if (errno != EINTR) {
            // Without this a waitpid that fails for good, as with no such child, would loop
            // forever.
            status_ = NOT_STARTED;
        }
    }
    return *status_;
}

std::optional<int> Child::waitFor(Milliseconds limit) {
    waitUntil(
        [this] {
            int raw = 0;
            // WNOHANG gives 0 while the child runs. If the limit passes, the child is left running
            // and the result is empty.
            if (::waitpid(pid_, &raw, WNOHANG) != pid_) return false;
            status_ = statusOf(raw);
            return true;
        },
        limit, Milliseconds(5));
    return status_;
}

void Child::kill(int signal) const {
    // Once reaped, its number may be another's.
    if (status_) return;
    // The child makes its group itself after the fork, so an early signal may find no such group;
    // the second call reaches the child anyway.
    if (ownGroup_) ::kill(-pid_, signal);
    ::kill(pid_, signal);
}

CommandResult runCommand(const std::vector<std::string>& argv) {
    Child child(argv, {.input = Stream::closed(), .output = Stream::pipe(), .errors = Stream::pipe()});
    // Read before waiting: a child blocked on a full pipe would not end.
    auto [output, errors] = child.readOutputAndErrors();
    return {child.wait(), std::move(output), std::move(errors)};
}

CommandResult runInChild(const std::function<std::string()>& body) {
    Child child(
        [&body] {
            const std::string text = body();
            // A short or failed write gives status 1; a body that throws gives 127 through Child.
            return ::write(STDOUT_FILENO, text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1;
        },
        {.output = Stream::pipe()});
    std::string output = child.readAll();
    return {child.wait(), std::move(output), {}};
}

}  // namespace lexumo::testing
