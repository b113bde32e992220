#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/testing/tmux_session.h"

namespace lexumo::testing {

// The first thing the reporting shell writes, before the program starts.
inline const std::string BEFORE_THE_PROGRAM = "before the program";

// A shell for the pane that, in `directory`, notes the terminal's modes,
// runs `program` (its arguments after it), then reports its status and
// whether the modes came back, and stays for the reading.
std::vector<std::string> reportingShell(const std::filesystem::path& directory,
                                        const std::vector<std::string>& program);

// The reporting shell with job control, the program one of its jobs: each
// time the program stops (status 148 or 147) the shell writes
// "STOPPED=<status> TTY=same" (or "changed": the modes are not its own),
// waits for a line, and brings the program back to the foreground.
std::vector<std::string> jobControlShell(const std::filesystem::path& directory,
                                         const std::vector<std::string>& program);

// What the reporting shell saw once the program had ended.
struct ShellReport {
    int status = -1;           // the program's exit status
    bool ttyAsBefore = false;  // stty -g the same as before the program
    std::string modes;         // stty -a
    std::string firstRow;      // the shell's screen is back: its first row
    bool cursorVisible = false;
    bool alternateScreen = true;
};

// Waits for the report on `session`, and reads the terminal as the shell
// has it back; nothing when the program did not end in time.
std::optional<ShellReport> waitForShellReport(const TmuxSession& session,
                                              Milliseconds limit = std::chrono::seconds(20));

// The modes as stty -a lists them include `mode` (and not only "-mode").
bool hasMode(const std::string& modes, const std::string& mode);

// The terminal is handed back: the shell's screen with its first row, the
// cursor shown, the modes as they were (cooked, with echo), and the status.
// tmux 3.2 and later garble the screen under the alternate one when the
// pane was resized meanwhile (tmux issue 3510), so after a resize the first
// row is left out.
void expectHandedBack(const std::optional<ShellReport>& report, int status, bool resized = false);

}  // namespace lexumo::testing
