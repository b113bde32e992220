/*
 * Runs a program inside a private tmux server and drives it with tmux commands that share one
 * socket and one configuration file. The constructor makes the folder, then starts the guard that
 * will delete it, and only then the server, so a server that fails to start is still cleaned up
 * after. Reading goes through capture-pane and display-message, input through send-keys or a paste
 * buffer, and waiting polls the captured text.
 */
#include "console/testing/tmux_session.h"

#include "console/testing/picture.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lexumo::testing {
namespace {

// Removes the server and its folder once its standard input closes: when
// the session ends, or when the test process dies and the kernel closes it.
const char* const GUARD = R"sh(read -r _; tmux -S "$1" kill-server 2>/dev/null; rm -rf "$2")sh";

std::filesystem::path newFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lexumo-tmux-XXXXXX").string();
    // mkdtemp replaces the X's in place, so after it succeeds `pattern` holds the real folder's
    // name.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

}  // namespace

TmuxSession::TmuxSession(int columns, int rows, const std::vector<std::string>& command,
                         const std::vector<std::string>& settings)
    : folder_(newFolder()), socket_((folder_ / "socket").string()), columns_(columns), rows_(rows) {
    try {
        // Its own session, so that a signal to the test's group spares it,
        // and it outlives the test process to clean up after it.
        guard_.emplace(std::vector<std::string>{"/bin/sh", "-c", GUARD, "sh", socket_, folder_.string()},
                       ChildSetup{.input = Stream::pipe(), .ownSession = true, .diesWithTest = false});
    } catch (const std::exception&) {
        // No guard is running yet to delete the folder, and a constructor that throws does not get
        // its destructor run.
        std::filesystem::remove_all(folder_);
        throw;
    }
    std::ofstream configuration(folder_ / "tmux.conf");
    // A status line would take a row of the terminal from the pane. The caller's settings come
    // after this one, so they can override it.
    configuration << "set -g status off\n";
    for (const std::string& setting : settings) configuration << setting << "\n";
    // Closing flushes the lines to the file before tmux starts and reads it.
    configuration.close();
    std::vector<std::string> args{"new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows)};
    args.insert(args.end(), command.begin(), command.end());
    if (const CommandResult started = run(args); started.status != 0) {
        // The destructor will not run after this throw, so the guard is told here to remove the
        // folder.
        stopGuard();
        throw std::runtime_error("tmux new-session failed: " + started.errors);
    }
}

TmuxSession::~TmuxSession() { stopGuard(); }

// The guard sits in its read until its input closes, so closing has to come before waiting. Once
// the wait is over, its clean-up commands have been run.
void TmuxSession::stopGuard() {
    guard_->closeInput();
    guard_->wait();
}

CommandResult TmuxSession::run(const std::vector<std::string>& args) const {
    // tmux reads the file given by -f when the server starts; later commands pass it too, but a
    // running server does not load it again.
    std::vector<std::string> argv{"env", "LC_ALL=C.UTF-8", "tmux", "-u", "-S", socket_,
                                  "-f", (folder_ / "tmux.conf").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return runCommand(argv);
}

std::string TmuxSession::capture() const { return run({"capture-pane", "-p", "-N"}).output; }

std::string TmuxSession::captureEscaped() const { return run({"capture-pane", "-p", "-e", "-N"}).output; }

SeenScreen TmuxSession::screen() const { return decodeCapture(captureEscaped(), rows_, columns_); }

std::string TmuxSession::row(int row) const {
    std::istringstream lines(capture());
    std::string line;
    for (int i = 0; std::getline(lines, line); ++i) {
        if (i == row) return line;
    }
    return {};
}

std::string TmuxSession::display(const std::string& format) const {
    // tmux ends the message with a line feed, which would otherwise become part of a socket path
    // or a compared value.
    std::string text = run({"display-message", "-p", format}).output;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::optional<std::pair<int, int>> TmuxSession::cursor() const {
    std::istringstream in(display("#{cursor_flag} #{cursor_x} #{cursor_y}"));
    // The zeros remain when tmux prints nothing, so a failed command reads as a hidden cursor.
    int shown = 0, x = 0, y = 0;
    in >> shown >> x >> y;
    if (!shown) return std::nullopt;
    // tmux was asked for x before y, but the pair is row first, then column.
    return std::pair{y, x};
}

pid_t TmuxSession::paneProcess() const { return static_cast<pid_t>(std::stoi(display("#{pane_pid}"))); }

void TmuxSession::sendKeys(const std::vector<std::string>& keys) const {
    std::vector<std::string> args{"send-keys"};
    args.insert(args.end(), keys.begin(), keys.end());
    run(args);
}

// With -l the text "Enter" arrives as five letters, not as the key, and -- lets the text begin
// with a dash.
void TmuxSession::type(const std::string& text) const { sendKeys({"-l", "--", text}); }

void TmuxSession::resize(int columns, int rows) {
    run({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)});
    // screen() decodes captures by these sizes, so they have to follow the window.
    columns_ = columns;
    rows_ = rows;
}

void TmuxSession::recordOutput(const std::filesystem::path& file) const {
    run({"pipe-pane", "-O", "cat > '" + file.string() + "'"});
}

void TmuxSession::paste(const std::string& text) const {
    run({"set-buffer", "--", text});
    run({"paste-buffer", "-d"});
}

bool TmuxSession::waitForText(const std::string& text, Milliseconds limit, Milliseconds interval) const {
    return waitUntil([&] { return capture().find(text) != std::string::npos; }, limit, interval);
}

std::string TmuxSession::otherProblem(const Picture& picture, const SeenScreen& frame) const {
    const std::optional<std::pair<int, int>> shown = cursor();
    const std::optional<TermArea> area = areaOf(picture, frame.rows, frame.columns);
    std::optional<std::pair<int, int>> wanted;
    if (picture.cursor && area) {
        // Picture columns count from 1, terminal cells from 0, and a picture column may be several
        // cells wide. With left 0, 80 area columns and a picture width of 40, column 5 lands on
        // cell 0 + 4 * 2 = 8.
        wanted = std::pair{area->top + picture.cursor->row - area->firstRow,
                           area->left + (picture.cursor->column - 1) * (area->columns / picture.width)};
    }
    // Two empty values compare equal, so a picture without a cursor, or without an area, demands a
    // hidden one.
    if (shown == wanted) return "";
    auto text = [](const std::optional<std::pair<int, int>>& at) {
        return at ? "terminal row " + std::to_string(at->first + 1) + ", column " + std::to_string(at->second + 1)
                  : std::string("hidden");
    };
    return "cursor: want " + text(wanted) + ", see " + text(shown);
}


}  // namespace lexumo::testing
