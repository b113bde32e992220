// The built program's answers to its command line, read from its standard
// output and error as a shell would see them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console/tests/tmux_session.h"
#include "game/options.h"

namespace lexumo {
namespace {

tmux::CommandResult runGame(const std::vector<std::string>& arguments) {
    const char* binary = std::getenv("LEXUMO91_BINARY");
    if (binary == nullptr) {
        ADD_FAILURE() << "LEXUMO91_BINARY names no program";
        return {-1, "", ""};
    }
    std::vector<std::string> argv{binary};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return tmux::runCommand(argv);
}

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutputWithoutATerminal) {
    const tmux::CommandResult help = runGame({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output, helpText());
    EXPECT_EQ(help.errors, "");

    const tmux::CommandResult version = runGame({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, versionText());
    EXPECT_EQ(version.errors, "");
}

TEST(CommandLine, AWrongArgumentGivesTheUsageOnStandardErrorAndStatusTwo) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--bogus"}, {"--help=1"}, {"play"}}) {
        const tmux::CommandResult result = runGame(arguments);
        EXPECT_EQ(result.status, EXIT_USAGE) << arguments[0];
        EXPECT_EQ(result.output, "") << arguments[0];
        EXPECT_TRUE(result.errors.starts_with("lexumo91: ")) << result.errors;
        EXPECT_NE(result.errors.find(usageText()), std::string::npos) << result.errors;
    }
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenFails) {
    const char* binary = std::getenv("LEXUMO91_BINARY");
    ASSERT_NE(binary, nullptr);
    const tmux::CommandResult result =
        tmux::runCommand({"sh", "-c", "\"$0\" --help >/dev/full", binary});
    EXPECT_EQ(result.status, EXIT_FAILURE);
    EXPECT_EQ(result.errors, "lexumo91: standard output: No space left on device\n");
}

}  // namespace
}  // namespace lexumo
