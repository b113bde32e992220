/*
 * Checks how parseOptions sorts command lines into a run, a help or version request, or a usage
 * error, and what the help text holds. A helper flattens each result into a string, so one table
 * can compare kinds and messages alike. The other tests look at the parsed share fields and at the
 * contents and line widths of the help.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "game/options.h"

namespace lexumo {
namespace {

// The parse's outcome as one line: "run", "help", "version" or the usage
// error's message.
std::string outcome(const std::vector<const char*>& arguments) {
    // The program's name takes the first place, as in main, so {"--help"} is parsed with a count
    // of 2.
    std::vector<const char*> argv{"lexumo91"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const ParsedCommandLine parsed = parseOptions(static_cast<int>(argv.size()), argv.data());
    if (std::holds_alternative<Options>(parsed)) return "run";
    if (std::holds_alternative<HelpRequest>(parsed)) return "help";
    if (std::holds_alternative<VersionRequest>(parsed)) return "version";
    // std::get throws if the result holds yet another alternative, so a new kind of result fails
    // here until it gets its own line above.
    return std::get<UsageError>(parsed).message;
}

TEST(ParseOptions, Outcomes) {
    struct Case {
        std::vector<const char*> arguments;
        const char* outcome;
    };
    // The order of arguments matters: the first of --version and --help wins, and --help hides a
    // bad option after it but not one before it. The message for --bogus=1 names the option
    // without its value.
    const Case cases[] = {
        {{}, "run"},
        {{"--help"}, "help"},
        {{"--version"}, "version"},
        {{"--version", "--help"}, "version"},
        {{"--help", "--bogus"}, "help"},
        {{"--bogus", "--help"}, "unknown option '--bogus'"},
        {{"--bogus=1"}, "unknown option '--bogus'"},
        {{"-h"}, "unknown option '-h'"},
        {{"-"}, "unknown option '-'"},
        {{"--"}, "run"},
        {{"--window", "--"}, "run"},
        {{"--", "--help"}, "unexpected argument '--help'"},
        {{"--", "--"}, "unexpected argument '--'"},
        {{"--", "LEXUMO91.DAT"}, "unexpected argument 'LEXUMO91.DAT'"},
        {{"--font", "--"}, "run"},
        {{"--hel"}, "unknown option '--hel'"},
        {{"--HELP"}, "unknown option '--HELP'"},
        {{"help"}, "unexpected argument 'help'"},
        {{"LEXUMO91.DAT"}, "unexpected argument 'LEXUMO91.DAT'"},
        {{"--help=yes"}, "option '--help' takes no value"},
        {{"--version="}, "option '--version' takes no value"},
        {{"--share"}, "run"},
        {{"--share=192.168.1.20:8091", "--share-public"}, "run"},
        {{"--share-public=yes"}, "option '--share-public' takes no value"},
    };
    for (const Case& c : cases) {
        std::string line;
        // Joined for the failure message alone; the brackets make an empty command line visible as
        // [].
        for (const char* argument : c.arguments) line += std::string(argument) + ' ';
        EXPECT_EQ(outcome(c.arguments), c.outcome) << '[' << line << ']';
    }
}

TEST(ParseOptions, ShareTakesItsAddressOnlyAfterTheEqualsSign) {
    const char* plain[] = {"lexumo91", "--share"};
    // A bare --share still parses as a run and leaves the address empty. If the parse gave a usage
    // error instead, std::get would throw and fail the test.
    EXPECT_EQ(std::get<Options>(parseOptions(2, plain)).share, "");
    const char* given[] = {"lexumo91", "--share=127.0.0.1:8091", "--share-public"};
    const Options options = std::get<Options>(parseOptions(3, given));
    EXPECT_EQ(options.share, "127.0.0.1:8091");
    EXPECT_TRUE(options.sharePublic);
    // A separate word is not taken as the address, so this must be a usage error.
    const char* apart[] = {"lexumo91", "--share", "127.0.0.1"};
    EXPECT_TRUE(std::holds_alternative<UsageError>(parseOptions(3, apart)));
}

TEST(ParseOptions, HelpNamesEveryOptionKeyAndStatus) {
    const std::string help = helpText();
    EXPECT_TRUE(help.starts_with(usageText()));
    // The blanks around the status numbers keep them apart: "  1 " is not found inside "  130 ".
    for (const char* part : {"--help", "--version", "--share[=ADDRESS[:PORT]]", "--share-public", "Ctrl-C", "LEXUMO91.DAT", "  0 ", "  1 ",
                             "  2 ", "  129 ", "  130 ", "  143 "}) {
        EXPECT_NE(help.find(part), std::string::npos) << part;
    }
    // Each step measures from start to the next newline, the newline not counted, then moves past
    // it. A line of 79 characters passes and one of 80 fails, which leaves the last column of an
    // 80-column terminal free.
    for (std::size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos;
         start = end + 1) {
        EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    }
}

}  // namespace
}  // namespace lexumo
