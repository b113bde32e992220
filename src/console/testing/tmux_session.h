#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/testing/capture.h"
#include "console/testing/command.h"
#include "console/testing/wait.h"
#include "console/testing/watched_screen.h"

namespace lexumo::testing {

// A program on a terminal of its own: a tmux server with one session of
// `columns` x `rows` running `command` (executed directly, without a shell),
// on a socket in a temporary folder. Every tmux command the tests give goes
// through here. The server and the folder go when the session is destroyed,
// and, should the test process die first, when a guard process sees it go.
class TmuxSession : public WatchedScreen {
public:
    // `settings`: more lines of the server's configuration.
    TmuxSession(int columns, int rows, const std::vector<std::string>& command,
                const std::vector<std::string>& settings = {});
    ~TmuxSession() override;
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Any tmux command on this server, such as kill-pane or kill-server.
    CommandResult run(const std::vector<std::string>& args) const;

    // The pane's text, rows joined by "\n", trailing blanks kept.
    std::string capture() const;
    // The pane's text with its SGR changes and character set shifts.
    std::string captureEscaped() const;
    // The pane's cells with their colours.
    SeenScreen screen() const override;
    // The terminal's cursor where `picture` has it, or what is wrong.
    std::string otherProblem(const Picture& picture, const SeenScreen& frame) const override;
    // Row `row` of the pane, counted from 0; empty past the last.
    std::string row(int row) const;
    // A tmux format for the pane, such as "#{cursor_flag}".
    std::string display(const std::string& format) const;
    // The terminal cursor (row, column), counted from 0, when it is shown.
    std::optional<std::pair<int, int>> cursor() const;
    // The process the pane runs.
    pid_t paneProcess() const;

    // Keys by tmux name ("F1", "Enter", "C-c") or literal text.
    void sendKeys(const std::vector<std::string>& keys) const;
    // Types `text` as it is, each character a key.
    void type(const std::string& text) const;
    void resize(int columns, int rows);
    // Pastes `text` into the pane as one burst of input.
    void paste(const std::string& text) const;
    // Copies every byte the program writes to the terminal from now on into
    // `file`.
    void recordOutput(const std::filesystem::path& file) const;

    // Waits until the pane shows `text` somewhere.
    bool waitForText(const std::string& text, Milliseconds limit = std::chrono::seconds(30),
                     Milliseconds interval = Milliseconds(10)) const;

private:
    void stopGuard();

    std::filesystem::path folder_;
    std::string socket_;
    int columns_;
    int rows_;
    std::optional<Child> guard_;
};

}  // namespace lexumo::testing
