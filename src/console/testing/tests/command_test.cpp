// The one way the tests start other processes: a fault here would let a
// test read another program's run wrongly or leave processes behind.
#include "console/testing/command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "console/testing/scratch_directory.h"

namespace lexumo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// comparison.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether process `pid` is gone: absent, or a zombie nobody reaps.
bool gone(pid_t pid) {
    // The third word is the process state. This split at blanks relies on a program name without
    // any, as `sh` and `sleep` are.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string number, name, state;
    return !(stat >> number >> name >> state) || state == "Z";
}

TEST(Child, StartsWithTheEnvironmentItIsGiven) {
    ::setenv("LEXUMO_KEPT", "kept", 1);
    ::setenv("LEXUMO_GONE", "here", 1);
    struct Case {
        ChildSetup setup;
        std::string seen;
    };
    // The cases show the three rules: with no setup the test's variables are inherited;
    // "NAME=value" adds or replaces and a bare "NAME" removes; an empty environment starts from
    // nothing. Only the first "=" divides, so "LEXUMO_NEW=a=b" gives "a=b".
    const Case cases[] = {
        {{}, "kept|here|"},
        {{.environment = {"LEXUMO_NEW=new", "LEXUMO_GONE", "LEXUMO_KEPT=other"}}, "other|unset|new"},
        {{.environment = {"LEXUMO_NEW=a=b"}, .emptyEnvironment = true}, "unset|unset|a=b"},
    };
    for (const Case& c : cases) {
        ChildSetup setup = c.setup;
        setup.output = Stream::pipe();
        // `${NAME-unset}` prints "unset" only for an absent variable, not for an empty one, so a
        // removal cannot pass for an empty value.
        Child child({"/bin/sh", "-c", R"(echo "${LEXUMO_KEPT-unset}|${LEXUMO_GONE-unset}|$LEXUMO_NEW")"}, setup);
        EXPECT_EQ(child.readLine(), c.seen);
        EXPECT_EQ(child.wait(), 0);
    }
    ::unsetenv("LEXUMO_KEPT");
    ::unsetenv("LEXUMO_GONE");
}

TEST(Child, RunsInItsDirectoryWithItsStreamsWhereTheyAreSent) {
    const ScratchDirectory scratch;
    const fs::path log = scratch.path() / "log";
    std::ofstream(scratch.path() / "typed") << "typed\n";
    const int typed = ::open((scratch.path() / "typed").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(typed, 0);
    // Output and errors share one file, so the log also proves the order: the directory, then
    // "oops", then what `cat` copies from the input.
    Child child({"sh", "-c", "pwd; echo oops >&2; cat"},
                {.directory = scratch.path(), .input = Stream::of(typed), .output = Stream::toFile(log),
                 .errors = Stream::sameAsOutput()});
    ::close(typed);
    EXPECT_EQ(child.wait(), 0);
    EXPECT_EQ(fileText(log), fs::canonical(scratch.path()).string() + "\noops\ntyped\n");
    // A command's input is closed: there is nothing to read.
    EXPECT_NE(runCommand({"cat"}).status, 0);
}

TEST(Child, ItsStatusIsTheExitStatusOrTheSignalOrThatItNeverStarted) {
    struct Case {
        const char* name;
        std::vector<std::string> argv;  // or, when empty, the body
        std::function<int()> body;
        int status;
        fs::path directory = {};
    };
    // A signal counts as 128 plus its number, so SIGTERM, 15, gives 143. 127 stands for a child
    // that could not start its program or enter its directory, and also for a body that throws.
    const Case cases[] = {
        {"exit", {"sh", "-c", "exit 3"}, {}, 3},
        {"signal", {"sh", "-c", "kill -TERM $$"}, {}, 128 + SIGTERM},
        {"no program", {"lexumo-no-such-program"}, {}, 127},
        {"no directory", {"true"}, {}, 127, "/nonexistent"},
        {"body", {}, [] { return 5; }, 5},
        {"body throws", {}, []() -> int { throw std::runtime_error("thrown"); }, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Child child = c.argv.empty() ? Child(c.body) : Child(c.argv, {.directory = c.directory});
        EXPECT_EQ(child.wait(), c.status);
    }
}

TEST(Child, AChildStillRunningIsKilledWithItsGroupAndReapedWhenItGoes) {
    pid_t shell = 0;
    pid_t sleeper = 0;
    {
        // The shell puts `sleep` in the background, prints its process id and stays in `wait`, so
        // both are alive, in one group, when the block ends.
        Child child({"sh", "-c", "sleep 60 & echo $!; wait"}, {.output = Stream::pipe(), .ownGroup = true});
        sleeper = std::stoi(child.readLine());
        shell = child.pid();
        EXPECT_EQ(child.waitFor(50ms), std::nullopt);
    }
    // The shell is the direct child and already reaped here, so one look is enough. The sleeper is
    // the shell's child, whose end this process cannot wait for, hence the polling.
    EXPECT_TRUE(gone(shell));
    EXPECT_TRUE(waitUntil([&] { return gone(sleeper); }, 10s));
}

// The output and the errors are read together: a child that fills the
// errors pipe before it writes its output must not stall.
TEST(RunCommand, ReadsMuchOfBothStreams) {
    // 200000 bytes exceed what a Linux pipe holds by default (64 KiB), so `tr` blocks until the
    // errors are read, and "done" comes only after that.
    const CommandResult result = runCommand({"sh", "-c", "head -c 200000 /dev/zero | tr '\\0' e >&2; echo done"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "done\n");
    EXPECT_EQ(result.errors, std::string(200000, 'e'));
}

TEST(RunInChild, GivesWhatTheBodyReturns) {
    const CommandResult result = runInChild([] { return std::string("from the child"); });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "from the child");
}

}  // namespace
}  // namespace lexumo::testing
