// The tmux session leaves nothing behind: neither when it ends nor when the
// test process dies under it without running a destructor.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "console/testing/command.h"
#include "console/testing/tmux_session.h"
#include "console/testing/wait.h"

namespace lexumo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Whether a tmux server answers on `socket`.
bool serverAnswers(const fs::path& socket) {
    return runCommand({"tmux", "-S", socket.string(), "has-session"}).status == 0;
}

TEST(TmuxSession, RunsTheCommandOnItsOwnSocketAndTakesBothAwayWhenItEnds) {
    fs::path socket;
    {
        TmuxSession session(20, 5, {"sh", "-c", "echo ready; exec sleep 60"});
        ASSERT_TRUE(session.waitForText("ready")) << session.capture();
        socket = session.display("#{socket_path}");
        EXPECT_TRUE(serverAnswers(socket));
        EXPECT_NE(socket.string().find("lexumo-tmux-"), std::string::npos) << socket;
    }
    EXPECT_FALSE(serverAnswers(socket));
    EXPECT_FALSE(fs::exists(socket.parent_path())) << socket.parent_path();
}

TEST(TmuxSession, ItsGuardTakesServerAndFolderAwayWhenTheTestProcessDies) {
    int path[2];
    ASSERT_EQ(pipe(path), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A test process that dies with its session still up.
        close(path[0]);
        auto* session = new TmuxSession(20, 5, {"sh", "-c", "exec sleep 60"});
        const std::string socket = session->display("#{socket_path}") + "\n";
        if (write(path[1], socket.data(), socket.size()) < 0) _exit(2);
        _exit(0);
    }
    close(path[1]);
    std::string socket;
    char buffer[256];
    for (ssize_t n; (n = read(path[0], buffer, sizeof buffer)) > 0;) socket.append(buffer, static_cast<std::size_t>(n));
    close(path[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_FALSE(socket.empty());
    socket.pop_back();

    const fs::path folder = fs::path(socket).parent_path();
    EXPECT_TRUE(waitUntil([&] { return !fs::exists(folder); }, 10s)) << folder;
    EXPECT_FALSE(serverAnswers(socket));
}

}  // namespace
}  // namespace lexumo::testing
