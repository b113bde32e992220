#pragma once

// Runs a program in a detached tmux session on a server of its own, types
// keys into it and reads back what its terminal shows, colours included.

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace lexumo::tmux {

struct CommandResult {
    int status;  // the exit status, or 128 + signal
    std::string output;
    std::string errors;
};

inline std::string readAll(int descriptor) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(descriptor, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(descriptor);
    return text;
}

// Runs `argv` with standard input closed and its output and errors captured.
inline CommandResult runCommand(const std::vector<std::string>& argv) {
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (int descriptor : {out[0], out[1], err[0], err[1], STDIN_FILENO}) {
            close(descriptor);
        }
        execvp(args[0], args.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    CommandResult result{0, readAll(out[0]), readAll(err[0])};
    int status = 0;
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// One terminal cell as capture-pane reports it: its text and its colours
// as SGR parameters ("38;5;19", "34", "" for the default).
struct StyledCell {
    std::string text;
    std::string fg;
    std::string bg;
    bool bold = false;
};

using StyledRows = std::vector<std::vector<StyledCell>>;

// Reads the output of capture-pane -e: SGR changes and UTF-8 text, the
// style carried from line to line as tmux writes it.
inline StyledRows parseStyledCapture(const std::string& capture) {
    StyledRows rows(1);
    StyledCell style;
    std::size_t i = 0;
    auto colour = [](std::vector<std::string>& codes, std::size_t& k) {
        std::string value = codes[k];
        const std::size_t extra = k + 1 < codes.size() ? (codes[k + 1] == "5" ? 2 : codes[k + 1] == "2" ? 4 : 0) : 0;
        for (std::size_t e = 1; e <= extra && k + e < codes.size(); ++e) {
            value += ";" + codes[k + e];
        }
        k += extra;
        return value;
    };
    while (i < capture.size()) {
        const unsigned char c = static_cast<unsigned char>(capture[i]);
        if (c == '\n') {
            rows.emplace_back();
            ++i;
        } else if (c == 0x1b && i + 1 < capture.size() && capture[i + 1] == '[') {
            const std::size_t end = capture.find('m', i);
            std::vector<std::string> codes;
            std::stringstream parameters(capture.substr(i + 2, end - i - 2));
            for (std::string code; std::getline(parameters, code, ';');) {
                codes.push_back(code.empty() ? "0" : code);
            }
            if (codes.empty()) {
                codes.push_back("0");
            }
            for (std::size_t k = 0; k < codes.size(); ++k) {
                const int n = std::atoi(codes[k].c_str());
                if (n == 0) {
                    style = {};
                } else if (n == 1) {
                    style.bold = true;
                } else if (n == 22) {
                    style.bold = false;
                } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97) || n == 38) {
                    style.fg = colour(codes, k);
                } else if (n == 39) {
                    style.fg.clear();
                } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107) || n == 48) {
                    style.bg = colour(codes, k);
                } else if (n == 49) {
                    style.bg.clear();
                }
            }
            i = end + 1;
        } else {
            const std::size_t length = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
            StyledCell cell = style;
            cell.text = capture.substr(i, length);
            rows.back().push_back(cell);
            i += length;
        }
    }
    return rows;
}

// A tmux server of its own with one session of `columns` x `rows` running
// `command` (executed directly, without a shell). Killed when destroyed.
class Session {
public:
    Session(int columns, int rows, const std::vector<std::string>& command)
        : socket_("lexumo-test-" + std::to_string(getpid()) + "-" + std::to_string(counter()++)),
          config_(std::filesystem::temp_directory_path() / (socket_ + ".conf")) {
        std::ofstream(config_) << "set -g status off\n";
        std::vector<std::string> args{"new-session", "-d", "-x", std::to_string(columns), "-y",
                                      std::to_string(rows)};
        args.insert(args.end(), command.begin(), command.end());
        const CommandResult started = tmux(args);
        if (started.status != 0) {
            throw std::runtime_error("tmux new-session failed: " + started.output);
        }
    }

    ~Session() {
        tmux({"kill-server"});
        std::filesystem::remove(config_);
    }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The pane's text, rows joined by "\n", trailing blanks kept.
    std::string capture() const { return tmux({"capture-pane", "-p", "-N"}).output; }

    // The pane's text with its SGR changes and character set shifts.
    std::string captureEscaped() const { return tmux({"capture-pane", "-p", "-e", "-N"}).output; }

    // The pane's cells with their colours.
    StyledRows styledCells() const { return parseStyledCapture(captureEscaped()); }

    // A tmux format for the pane, such as "#{cursor_flag}".
    std::string display(const std::string& format) const {
        std::string text = tmux({"display-message", "-p", format}).output;
        while (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        return text;
    }

    // Keys by tmux name ("F1", "Enter", "C-c") or literal text.
    void sendKeys(const std::vector<std::string>& keys) const {
        std::vector<std::string> args{"send-keys"};
        args.insert(args.end(), keys.begin(), keys.end());
        tmux(args);
    }

    void resize(int columns, int rows) const {
        tmux({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)});
    }

    // Polls until `done` holds, or `limit` passes; says whether it held.
    static bool waitUntil(const std::function<bool()>& done,
                          std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (done()) {
                return true;
            }
            if (std::chrono::steady_clock::now() >= end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Polls the pane until it shows `text` somewhere.
    bool waitForText(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
        return waitUntil([&] { return capture().find(text) != std::string::npos; }, limit);
    }

    // Row `row` of the pane, counted from 0; empty past the last.
    std::string row(int row) const {
        std::istringstream lines(capture());
        std::string line;
        for (int i = 0; std::getline(lines, line); ++i) {
            if (i == row) {
                return line;
            }
        }
        return {};
    }

private:
    static std::atomic<int>& counter() {
        static std::atomic<int> next{0};
        return next;
    }

    CommandResult tmux(std::vector<std::string> args) const {
        std::vector<std::string> argv{"env", "LC_ALL=C.UTF-8", "tmux", "-u", "-L", socket_, "-f", config_.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return runCommand(argv);
    }

    std::string socket_;
    std::filesystem::path config_;
};

}  // namespace lexumo::tmux
