// The built program's answers to its command line, read from its standard
// output and error as a shell would see them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/testing/command.h"
#include "console/testing/scratch_directory.h"
#include "game/options.h"

namespace lexumo {
namespace {

// Runs the program named by LEXUMO91_BINARY and collects its status and both outputs. ASSERT
// macros need a void function, so a missing variable is recorded with ADD_FAILURE and the caller
// goes on with status -1, which matches no status these tests expect.
testing::CommandResult runGame(const std::vector<std::string>& arguments) {
    const char* binary = std::getenv("LEXUMO91_BINARY");
    if (binary == nullptr) {
        ADD_FAILURE() << "LEXUMO91_BINARY names no program";
        return {-1, "", ""};
    }
    std::vector<std::string> argv{binary};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return testing::runCommand(argv);
}

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutputWithoutATerminal) {
    // The expected texts come from the functions declared in options.h, so a reworded help needs
    // no change here. The comparison is exact, line ends included.
    const testing::CommandResult help = runGame({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output, helpText());
    EXPECT_EQ(help.errors, "");

    const testing::CommandResult version = runGame({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, versionText());
    EXPECT_EQ(version.errors, "");
}

TEST(CommandLine, AWrongArgumentGivesTheUsageOnStandardErrorAndStatusTwo) {
    // The cases cover an unknown option, a value on an option that takes none, a stray word, a
    // host name where a numeric address is needed, port 0, and --share-public without the --share
    // it depends on.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--bogus"}, {"--help=1"}, {"play"}, {"--share=localhost"},
          {"--share=127.0.0.1:0"}, {"--share-public"}}) {
        const testing::CommandResult result = runGame(arguments);
        EXPECT_EQ(result.status, EXIT_USAGE) << arguments[0];
        EXPECT_EQ(result.output, "") << arguments[0];
        EXPECT_TRUE(result.errors.starts_with("lexumo91: ")) << result.errors;
        // Searched for rather than compared, because the usage stands between the message and the
        // closing hint.
        EXPECT_NE(result.errors.find(usageText()), std::string::npos) << result.errors;
    }
}

// Refused before the terminal is taken: every interface never, a public
// address only with --share-public.
TEST(CommandLine, TheShareRefusesAddressesItMustNotListenOn) {
    struct Case {
        std::vector<std::string> arguments;
        const char* reason;
    };
    // The third case shows that --share-public does not lift the ban on every interface. In the
    // second the brackets keep the colons of the IPv6 address apart from the one before the port.
    const Case cases[] = {
        {{"--share=0.0.0.0"}, "never listens on every interface"},
        {{"--share=[::]:8091"}, "never listens on every interface"},
        {{"--share=0.0.0.0", "--share-public"}, "never listens on every interface"},
        {{"--share=8.8.8.8"}, "public address"},
    };
    for (const Case& c : cases) {
        const testing::CommandResult result = runGame(c.arguments);
        // These addresses are well formed, so the refusal is a failure to run and not a usage
        // error: status EXIT_FAILURE, not EXIT_USAGE.
        EXPECT_EQ(result.status, EXIT_FAILURE) << c.arguments[0];
        EXPECT_NE(result.errors.find(c.reason), std::string::npos) << result.errors;
    }
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenFails) {
    const char* binary = std::getenv("LEXUMO91_BINARY");
    ASSERT_NE(binary, nullptr);
    // The shell receives the program's path as $0, so the path needs no quoting of its own inside
    // the script. On Linux each write to /dev/full fails for lack of space; with buffered output
    // that may show only at the flush, so the program has to check the flush as well.
    const testing::CommandResult result =
        testing::runCommand({"sh", "-c", "\"$0\" --help >/dev/full", binary});
    EXPECT_EQ(result.status, EXIT_FAILURE);
    EXPECT_EQ(result.errors, "lexumo91: standard output: No space left on device\n");
}

// The game in the terminal leaves the window's and the share's libraries
// (and all they load) to lexumo91-display.
TEST(CommandLine, TheTerminalProgramLinksNoLibraryOfTheWindowOrTheShare) {
    const char* binary = std::getenv("LEXUMO91_BINARY");
    ASSERT_NE(binary, nullptr);
    const testing::CommandResult dynamic = testing::runCommand({"readelf", "-d", binary});
    ASSERT_EQ(dynamic.status, 0) << dynamic.errors;
    // This library must be found, which proves that the listing has the expected form; without it
    // the searches below could pass on an empty or changed output.
    EXPECT_NE(dynamic.output.find("[libncursesw.so"), std::string::npos) << dynamic.output;
    // The bracket ties each search to the start of a library's name, and the dot in "[libz." keeps
    // libzstd from matching. readelf -d lists only what the program itself names, not what those
    // libraries load in turn.
    for (const char* library : {"[libSDL", "[libqrencode", "[libz."}) {
        EXPECT_EQ(dynamic.output.find(library), std::string::npos) << library << "\n" << dynamic.output;
    }
}

// A lexumo91 without lexumo91-display beside it, nor where it is installed.
TEST(CommandLine, WithoutTheDisplayProgramTheWindowAndTheShareAreRefusedInOneLine) {
    const char* binary = std::getenv("LEXUMO91_BINARY");
    ASSERT_NE(binary, nullptr);
    const testing::ScratchDirectory scratch;
    // The copy stands alone in a scratch directory, so the search beside the program finds
    // nothing. The test also needs the installed place to be empty, since the program looks there
    // next.
    const std::filesystem::path alone = scratch.path() / "lexumo91";
    std::filesystem::copy_file(binary, alone);
    struct Case {
        std::vector<std::string> arguments;
        const char* missing;
    };
    // Options that only the window uses count as asking for it, even without --window. When both
    // the window and the share are asked for, the report names the window.
    const Case cases[] = {
        {{"--window"}, "window"},
        {{"--fullscreen"}, "window"},
        {{"--font=vga.psf"}, "window"},
        {{"--window", "--share"}, "window"},
        {{"--share=127.0.0.1"}, "share"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{alone.string()};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const testing::CommandResult result = testing::runCommand(argv);
        EXPECT_EQ(result.status, EXIT_FAILURE) << c.arguments[0];
        EXPECT_EQ(result.output, "") << c.arguments[0];
        // The whole of standard error is compared, so a second line, such as the usage, would fail
        // the test.
        EXPECT_EQ(result.errors,
                  std::string("lexumo91: this lexumo91 has no ") + c.missing + " (lexumo91-display not found)\n");
    }
    // The version is answered before any hand-over, so it works without the display program.
    const testing::CommandResult version = testing::runCommand({alone.string(), "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, versionText());
}

// The manual page beside the sources names every option and exit status
// that --help names, so neither is added to one and forgotten in the other.
TEST(CommandLine, TheManualPageNamesWhatTheHelpNames) {
    // Three steps up from this source file's directory lead to the top of the source tree, so the
    // test needs the sources in place when it runs.
    const std::filesystem::path page =
        std::filesystem::path(__FILE__).parent_path() / "../../../doc/lexumo91.6";
    std::ifstream file(page);
    ASSERT_TRUE(file) << page;
    std::stringstream manual;
    manual << file.rdbuf();

    std::istringstream help(helpText());
    for (std::string line; std::getline(help, line);) {
        if (line.starts_with("  --")) {
            // Cuts the name out after the two blanks and two dashes: "  --font FILE" gives "font",
            // and "  --share[=ADDRESS" gives "share". With no end mark the count is huge and
            // substr takes the rest of the line.
            const std::string option = line.substr(4, line.find_first_of(" =[", 4) - 4);
            // The page writes each minus sign as "\-".
            std::string written;
            // "share-public" becomes "share\-public", as the page spells it.
            for (char c : option) written += c == '-' ? std::string("\\-") : std::string(1, c);
            EXPECT_NE(manual.str().find(".B \\-\\-" + written), std::string::npos) << option;
        } else if (line.size() > 3 && line.starts_with("  ") && std::isdigit(line[2])) {
            // A line such as "  2  text" gives "2". The line end in the search below keeps status
            // 1 from being found in a longer number such as 12.
            const std::string status = line.substr(2, line.find(' ', 2) - 2);
            EXPECT_NE(manual.str().find(".B " + status + "\n"), std::string::npos) << status;
        }
    }
}

}  // namespace
}  // namespace lexumo
