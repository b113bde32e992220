/*
 * Builds sh commands that run a program and print how it left the terminal, then reads that print
 * back from a tmux pane. The scripts and waitForShellReport depend on the same layout: the EXIT=
 * line first, the stty -a listing after it. The shell then sleeps, which keeps the pane up for the
 * capture, and expectHandedBack turns the parsed report into test expectations.
 */
#include "console/testing/shell_report.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace lexumo::testing {
namespace {

// stty -g gives the modes as one string, so comparing two of them shows any change. The shift
// drops the directory and leaves "$@" as the program with its arguments, not split again. The
// status is saved at once because the next test overwrites $?.
const std::string SHELL =
    R"sh(cd "$1" || exit 1; shift; before=$(stty -g); echo ")sh" + BEFORE_THE_PROGRAM + R"sh("; "$@"; )sh"
    R"sh(status=$?; if [ "$(stty -g)" = "$before" ]; then tty=same; else tty=changed; fi; )sh"
    R"sh(echo "EXIT=$status TTY=$tty"; stty -a; exec sleep 3600)sh";

// The same with job control: each time the program stops, the shell says
// so and whether the modes are its own again, waits for a line and
// continues the program in the foreground.
const std::string JOB_CONTROL_SHELL =
    R"sh(set -m; cd "$1" || exit 1; shift; before=$(stty -g); echo ")sh" + BEFORE_THE_PROGRAM + R"sh("; "$@"; )sh"
    R"sh(status=$?; while [ $status = 148 ] || [ $status = 147 ]; do )sh"
    R"sh(if [ "$(stty -g)" = "$before" ]; then tty=same; else tty=changed; fi; )sh"
    R"sh(echo "STOPPED=$status TTY=$tty"; read line; fg >/dev/null; status=$?; done; )sh"
    R"sh(if [ "$(stty -g)" = "$before" ]; then tty=same; else tty=changed; fi; )sh"
    R"sh(echo "EXIT=$status TTY=$tty"; stty -a; exec sleep 3600)sh";

std::vector<std::string> shellCommand(const std::string& script, const std::filesystem::path& directory,
                                      const std::vector<std::string>& program) {
    // The second "sh" becomes $0, which makes the directory $1 and the program $2 onwards.
    std::vector<std::string> command{"sh", "-c", script, "sh", directory.string()};
    command.insert(command.end(), program.begin(), program.end());
    return command;
}

}  // namespace

std::vector<std::string> jobControlShell(const std::filesystem::path& directory,
                                         const std::vector<std::string>& program) {
    return shellCommand(JOB_CONTROL_SHELL, directory, program);
}

std::vector<std::string> reportingShell(const std::filesystem::path& directory,
                                        const std::vector<std::string>& program) {
    return shellCommand(SHELL, directory, program);
}

std::optional<ShellReport> waitForShellReport(const TmuxSession& session, Milliseconds limit) {
    std::string text;
    if (!waitUntil([&] { return (text = session.capture()).find("EXIT=") != std::string::npos; }, limit)) {
        return std::nullopt;
    }
    // stty -a follows the status line; let it be written.
    waitUntil([&] { return (text = session.capture()).find("eol2") != std::string::npos; }, std::chrono::seconds(5));
    ShellReport report;
    // Looked up again because the second wait has captured the pane anew.
    const std::size_t at = text.find("EXIT=");
    // The number starts five characters on, after "EXIT=", and atoi stops at the blank: "EXIT=3
    // TTY=same" gives 3.
    report.status = std::atoi(text.c_str() + at + 5);
    report.ttyAsBefore = text.find("TTY=same", at) != std::string::npos;
    report.modes = text.substr(text.find('\n', at) + 1);
    report.firstRow = text.substr(0, text.find('\n'));
    // For a row of blanks the search finds nothing, and npos + 1 wraps to 0, so the whole row is
    // erased.
    report.firstRow.erase(report.firstRow.find_last_not_of(' ') + 1);
    // An answer of "1 0" means the cursor is shown and the alternate screen is off.
    std::istringstream flags(session.display("#{cursor_flag} #{alternate_on}"));
    int cursor = 0, alternate = 1;
    flags >> cursor >> alternate;
    report.cursorVisible = cursor == 1;
    report.alternateScreen = alternate == 1;
    return report;
}

bool hasMode(const std::string& modes, const std::string& mode) {
    std::istringstream words(modes);
    for (std::string word; words >> word;) {
        // Whole words are compared, so "echoe" does not count as "echo".
        if (word == mode) return true;
    }
    return false;
}

void expectHandedBack(const std::optional<ShellReport>& report, int status, bool resized) {
    // A failed ASSERT returns from this function, so the lines below never read an empty report.
    // The calling test itself goes on.
    ASSERT_TRUE(report.has_value()) << "the program did not end";
    EXPECT_EQ(report->status, status);
    EXPECT_TRUE(report->ttyAsBefore) << report->modes;
    EXPECT_TRUE(hasMode(report->modes, "icanon") && hasMode(report->modes, "echo") && hasMode(report->modes, "isig"))
        << report->modes;
    if (!resized) {
        EXPECT_EQ(report->firstRow, BEFORE_THE_PROGRAM);
    }
    EXPECT_TRUE(report->cursorVisible);
    EXPECT_FALSE(report->alternateScreen);
}

}  // namespace lexumo::testing
