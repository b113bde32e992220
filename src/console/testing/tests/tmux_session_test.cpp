// The tmux session leaves nothing behind: neither when it ends nor when the
// test process dies under it without running a destructor.
#include <gtest/gtest.h>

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
    // A test process that dies with its session still up.
    const CommandResult child = runInChild([] {
        auto* session = new TmuxSession(20, 5, {"sh", "-c", "exec sleep 60"});
        return session->display("#{socket_path}");
    });
    ASSERT_EQ(child.status, 0);
    const std::string& socket = child.output;
    ASSERT_FALSE(socket.empty());

    const fs::path folder = fs::path(socket).parent_path();
    EXPECT_TRUE(waitUntil([&] { return !fs::exists(folder); }, 10s)) << folder;
    EXPECT_FALSE(serverAnswers(socket));
}

}  // namespace
}  // namespace lexumo::testing
