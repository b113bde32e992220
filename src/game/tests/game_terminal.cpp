/*
 * Starts the game in a tmux session on a faked clock and finds its process there. The constructor
 * hands the session a nested command: an outer env sets the locale and the caller's variables, a
 * testing shell runs inside it, and that shell runs an inner env that preloads the time library
 * for the game. The process queries read /proc, so they need Linux.
 */
#include "game_terminal.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "console/testing/command.h"

namespace lexumo::acceptance {

// Found in libfaketime's file list: the faketime command itself, asked for
// it, now and then fails when many start at once ("sem_open: File
// exists"), and a test would then seem to lack it.
std::string fakeTimeLibrary() {
    // The static runs dpkg-query once per test process; later calls get the same answer, an empty
    // one included.
    static const std::string library = [] {
        const testing::CommandResult files = testing::runCommand({"dpkg-query", "-L", "libfaketime"});
        std::istringstream lines(files.output);
        for (std::string line; std::getline(lines, line);) {
            if (line.ends_with("/faketime/libfaketime.so.1")) return line;
        }
        return std::string();
    }();
    return library;
}

std::string gameBinary() {
    const char* path = std::getenv("LEXUMO91_BINARY");
    return path ? path : "";
}

char processState(pid_t process) {
    std::ifstream in("/proc/" + std::to_string(process) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The program name stands in parentheses and may itself hold spaces or ')', so the last ')' is
    // the one to count from. In "7 (sh) S 1" it is at 5 and the state letter at 7. An unreadable
    // file gives empty text and so '?'.
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

namespace {

// Under the preload, ASan is not the first library loaded.
std::string asanOptions() {
    // The inner env replaces ASAN_OPTIONS, so the caller's own options are joined on after a colon
    // or they would be lost.
    const char* more = std::getenv("ASAN_OPTIONS");
    return "ASAN_OPTIONS=verify_asan_link_order=0" + (more ? std::string(":") + more : std::string());
}

// The game on the sped-up clock, the faked time for it alone.
std::vector<std::string> gameCommand(const std::filesystem::path& directory, int clockSpeed,
                                     const GameShell& shell) {
    // LC_ALL comes first, so an LC_ALL in shell.environment overrides it.
    std::vector<std::string> command{"env", "LC_ALL=C.UTF-8"};
    command.insert(command.end(), shell.environment.begin(), shell.environment.end());
    // With clockSpeed 20 the setting reads "+0 x20": no offset, twenty times the speed.
    const std::vector<std::string> game{"env", "LD_PRELOAD=" + fakeTimeLibrary(),
                                        "FAKETIME=+0 x" + std::to_string(clockSpeed), asanOptions(), gameBinary()};
    const std::vector<std::string> started =
        shell.jobControl ? testing::jobControlShell(directory, game) : testing::reportingShell(directory, game);
    command.insert(command.end(), started.begin(), started.end());
    return command;
}

}  // namespace

std::string missingTools() {
    if (gameBinary().empty()) return "LEXUMO91_BINARY names no program";
    if (fakeTimeLibrary().empty()) return "faketime is not installed (Debian package faketime)";
    return "";
}

GameTerminal::GameTerminal(int columns, int rows, const std::filesystem::path& directory, int clockSpeed,
                           const GameShell& shell)
    : TmuxSession(columns, rows, gameCommand(directory, clockSpeed, shell),
                  {shell.alternateScreen ? "" : "set -g alternate-screen off"}) {}

pid_t GameTerminal::gameProcess() const {
    pid_t found = 0;
    const std::string shell = std::to_string(paneProcess());
    // The exe link in /proc holds a resolved path, so the binary's path is resolved too;
    // canonical() throws if the file does not exist.
    const std::filesystem::path binary = std::filesystem::canonical(gameBinary());
    waitUntil([&] {
        std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
        for (pid_t child; children >> child;) {
            // A child may exit between the two reads; the error then yields an empty path, which
            // matches nothing, instead of an exception.
            std::error_code error;
            if (std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe", error) == binary) {
                found = child;
                return true;
            }
        }
        return false;
    });
    return found;
}

std::string GameTerminal::waitForPicture(const Picture& picture, Milliseconds limit, bool blinkPhases,
                                         Milliseconds interval) const {
    // The fixed picture is wrapped as a function that ignores the frame. The call is qualified
    // because this member hides the free function's name.
    return testing::waitForPicture(
        *this, [&](const SeenScreen&) { return std::optional<Picture>(picture); }, limit, blinkPhases, interval);
}

}  // namespace lexumo::acceptance
