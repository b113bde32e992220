#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace lexumo {

// What the command line chose. Options choose how the console is shown and
// driven, never what the game does; the terminal is the default front end.
struct Options {
    bool window = false;        // --window: a window of its own, not the terminal
    bool fullScreen = false;    // --fullscreen: the window, full screen from the start
    bool integerScale = false;  // --integer-scale: whole-number scales only
    std::optional<std::string> font;  // --font FILE: a PSF font in place of the VGA one
    // `--share[=ADDRESS[:PORT]]`: a live copy of the screen for the phones at
    // the table; the text after `=` as given (empty: the address is chosen).
    std::optional<std::string> share;
    // `--share-public`: the share may listen on a public address.
    bool sharePublic = false;
};

// `--help`: print `helpText` and exit 0.
struct HelpRequest {};
// `--version`: print `versionText` and exit 0.
struct VersionRequest {};
// A command line that cannot be run: print `message` and `usageText` on
// standard error and exit `EXIT_USAGE`.
struct UsageError {
    std::string message;
};

using ParsedCommandLine = std::variant<Options, HelpRequest, VersionRequest, UsageError>;

constexpr int EXIT_USAGE = 2;

// Reads the arguments after the program's name. A long option's value follows
// `=` or comes as the next argument (`--font FILE`, `--font=FILE`); an
// optional value only follows `=`. The first --help or --version ends the
// reading; the first wrong argument gives a `UsageError`.
ParsedCommandLine parseOptions(int argc, const char* const* argv);

// The one line "Usage: lexumo91 [OPTION]...", with its line end.
std::string usageText();
// The usage, the options, the keys, where the standings go and the exit
// statuses.
std::string helpText();
// The program's name and version, with its line end.
std::string versionText();

}  // namespace lexumo
