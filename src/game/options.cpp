/*
 * Turns the argument vector into one ParsedCommandLine and builds the texts that describe it. Both
 * sides read the same table: parseOptions finds an argument's row, settles its value by the row's
 * kind and calls the row's apply, while helpText prints the rows in table order. An apply either
 * fills its field of Options, and the reading goes on, or gives a Step that ends it. Nothing is
 * printed here; the caller acts on the alternative it gets back.
 */
#include "options.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "version.h"

namespace lexumo {
namespace {

// None refuses a value after "=", Required takes it from there or from the next argument, and
// Optional leaves the next argument alone.
enum class Value { None, Required, Optional };

// What reading an option gives: nothing when the reading goes on, or the
// parse's end (a request or a usage error).
using Step = std::optional<ParsedCommandLine>;

// One long option. `apply` gets the value (none when the option has none)
// and sets its field of `Options`, or ends the reading.
struct OptionRow {
    std::string_view name;
    Value value;
    std::string_view valueName;
    std::string_view help;
    // A plain function pointer, so the lambdas in the table can capture nothing; what they need
    // comes in as parameters.
    Step (*apply)(Options&, std::optional<std::string_view> value);
};

// Adding an option is one row here and its field in `Options`.
constexpr OptionRow OPTION_ROWS[] = {
    {"--help", Value::None, "", "show this help and exit",
     [](Options&, std::optional<std::string_view>) -> Step { return HelpRequest{}; }},
    {"--version", Value::None, "", "show the version and exit",
     [](Options&, std::optional<std::string_view>) -> Step { return VersionRequest{}; }},
    {"--window", Value::None, "", "play in a window of its own",
     [](Options& options, std::optional<std::string_view>) -> Step {
         options.window = true;
         return std::nullopt;
     }},
    {"--fullscreen", Value::None, "", "play in the window, full screen",
     [](Options& options, std::optional<std::string_view>) -> Step {
         // Full screen implies the window, so --fullscreen works without --window and in either
         // order with it.
         options.window = options.fullScreen = true;
         return std::nullopt;
     }},
    {"--integer-scale", Value::None, "", "scale the window's picture by whole numbers only",
     [](Options& options, std::optional<std::string_view>) -> Step {
         options.integerScale = true;
         return std::nullopt;
     }},
    {"--font", Value::Required, "FILE", "the window's PSF font (256 glyphs, 8x16)",
     [](Options& options, std::optional<std::string_view> value) -> Step {
         // The value is there without a check because parseOptions refuses a Required option that
         // has none. A repeated --font replaces the earlier one.
         options.font = std::string(*value);
         return std::nullopt;
     }},
    {"--share", Value::Optional, "ADDRESS[:PORT]", "share the screen with phones on this network",
     [](Options& options, std::optional<std::string_view> value) -> Step {
         // "--share" and "--share=" both store an empty text; that the field is set at all is what
         // says a share was asked for.
         options.share = std::string(value.value_or(""));
         return std::nullopt;
     }},
    {"--share-public", Value::None, "", "let --share listen on a public address",
     [](Options& options, std::optional<std::string_view>) -> Step {
         options.sharePublic = true;
         return std::nullopt;
     }},
};

// Matches the whole name, dashes included, so shortened names are unknown. The pointer leads into
// the constant table and stays valid; null means no such option.
const OptionRow* findRow(std::string_view name) {
    for (const OptionRow& row : OPTION_ROWS) {
        if (row.name == name) {
            return &row;
        }
    }
    return nullptr;
}

std::string joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) {
        text += part;
    }
    return text;
}

}  // namespace

ParsedCommandLine parseOptions(int argc, const char* const* argv) {
    Options options;
    bool optionsEnded = false;  // after "--" every argument is an operand, and none is taken
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (optionsEnded) {
            return UsageError{joined({"unexpected argument '", argument, "'"})};
        }
        // Only the first "--" gets here; a second one meets the check above and is refused as an
        // operand.
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Splits at the first "=", so "--font=a=b" gives the value "a=b". Without one, equals is
        // npos and name is the whole argument.
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        const OptionRow* row = argument.starts_with("--") ? findRow(name) : nullptr;
        // "-h" also ends here, as an unknown option, since rows are looked up only for two dashes.
        if (row == nullptr) {
            return UsageError{argument.starts_with("-")
                                  ? joined({"unknown option '", name, "'"})
                                  : joined({"unexpected argument '", argument, "'"})};
        }
        std::optional<std::string_view> value;
        if (equals != std::string_view::npos) {
            if (row->value == Value::None) {
                return UsageError{joined({"option '", name, "' takes no value"})};
            }
            // "--font=" gives an empty value, which counts as given.
            value = argument.substr(equals + 1);
        } else if (row->value == Value::Required) {
            if (i + 1 == argc) {
                return UsageError{joined({"option '", name, "' needs a value"})};
            }
            // The next argument is taken whatever it looks like: "--font --window" names a font
            // file "--window". The step of i keeps the loop from reading it again.
            value = argv[++i];
        }
        if (Step end = row->apply(options, value)) {
            return *end;
        }
    }
    return options;
}

std::string usageText() { return "Usage: lexumo91 [OPTION]...\n"; }

std::string helpText() {
    std::string text = usageText() +
        "A table-top companion for a word-search game with sixteen letter dice:\n"
        "it rolls the board, runs the three-minute round clock and keeps the scores.\n"
        "\nOptions:\n";
    for (const OptionRow& row : OPTION_ROWS) {
        std::string left = joined({"  ", row.name});
        if (row.value == Value::Required) {
            left += joined({" ", row.valueName});
        } else if (row.value == Value::Optional) {
            left += joined({"[=", row.valueName, "]"});
        }
        // Help texts start at column 28, or two blanks after a longer left side. "  --font FILE"
        // has 13 characters and is padded to 28; "  --share[=ADDRESS[:PORT]]" has 26 and just fits
        // with its gap.
        left.resize(std::max<std::size_t>(left.size() + 2, 28), ' ');
        text += joined({left, row.help, "\n"});
    }
    // Written by hand, so a changed key or exit status must be changed here too. The manual page
    // test knows a status line by its two blanks and a digit.
    return text +
        "\nKeys:\n"
        "  Ctrl-C                    ends the game at any moment\n"
        "  Q                         at the totals, quits; any other key plays a round\n"
        "  F11, Alt+Enter            in the window, full screen and back\n"
        "  Keys typed during a round are kept and answer the prompts after it.\n"
        "\nThe standings are written to LEXUMO91.DAT in the current directory after\n"
        "every round; the first round of a new game replaces the last game's.\n"
        "\nExit status:\n"
        "  0    quit with Q at the totals\n"
        "  1    a fatal error was reported, or no terminal or window to run in\n"
        "  2    wrong command line\n"
        "  129  the terminal went away (hang-up), or the window was closed\n"
        "  130  ended with Ctrl-C\n"
        "  143  ended by SIGTERM\n";
}

std::string versionText() { return joined({"lexumo91 ", PROGRAM_VERSION, "\n"}); }

}  // namespace lexumo
