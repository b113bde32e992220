/*
 * Runs the contact line settings script through cmake and checks the header it generates or the
 * message it stops with. runScript starts cmake as a child process in a scratch directory and
 * collects exit status, output and header text before that directory object goes away.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/testing/command.h"
#include "console/testing/scratch_directory.h"

namespace lexumo {
namespace {

namespace fs = std::filesystem;

// The settings script of the source tree this test was built from.
const fs::path SCRIPT = fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
                        "cmake" / "contact_lines.cmake";

// A file that cannot be opened reads as empty text, which is how a run without a generated header
// is recognised.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ScriptRun {
    int status = -1;
    std::string output;  // what cmake wrote, both streams
    std::string header;  // the generated header, if any
};

// Runs the script as the configure step would, with `settings` given as -D
// arguments, in a fresh directory; the arguments reach cmake unquoted.
ScriptRun runScript(const std::vector<std::string>& settings) {
    const testing::ScratchDirectory scratch;
    std::vector<std::string> words = {"cmake"};
    // cmake needs the -D definitions ahead of -P, or the script would not see them.
    for (const std::string& setting : settings) words.push_back("-D" + setting);
    words.push_back("-P");
    words.push_back(SCRIPT.string());
    testing::Child cmake(words, {.directory = scratch.path(),
                                 .output = testing::Stream::pipe(),
                                 .errors = testing::Stream::sameAsOutput()});
    ScriptRun run;
    // Output is read to its end before waiting; a child blocked on a full pipe would otherwise
    // never exit.
    run.output = cmake.readAll();
    run.status = cmake.wait();
    run.header = fileText(scratch.path() / "generated" / "contact_lines.h");
    return run;
}

TEST(ContactLines, EveryTextIsCentredInTwentyTwoWithTheOddBlankOnTheRight) {
    struct Case {
        const char* setting;
        const char* line;  // as it stands in the generated header
    };
    // X leaves 21 blanks, 10 on the left and 11 on the right; 22 characters leave none, and an
    // empty text gives a blank line. Quotes and backslashes are escaped in the header but count
    // once for the width, and a semicolon, cmake's list separator, must survive.
    const Case cases[] = {
        {"LEXUMO_CONTACT_NAME=X", "CONTACT_NAME_LINE = \"          X           \";"},
        {"LEXUMO_CONTACT_STREET=12 LONG ROAD", "CONTACT_STREET_LINE = \"     12 LONG ROAD     \";"},
        {"LEXUMO_CONTACT_TOWN=", "CONTACT_TOWN_LINE = \"                      \";"},
        {"LEXUMO_CONTACT_MAIL=SOMEONE@EXAMPLE.ORG12", "CONTACT_MAIL_LINE = \"SOMEONE@EXAMPLE.ORG12 \";"},
        {"LEXUMO_CONTACT_MAIL=1234567890123456789012", "CONTACT_MAIL_LINE = \"1234567890123456789012\";"},
        {"LEXUMO_CONTACT_NAME=SAY \"HI\" \\ BYE;", "CONTACT_NAME_LINE = \"   SAY \\\"HI\\\" \\\\ BYE;    \";"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        const ScriptRun run = runScript({c.setting});
        // Asserted, because the header means nothing after a failed run.
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.header.find(c.line), std::string::npos) << run.header;
    }
}

TEST(ContactLines, AnUnfitTextStopsTheConfigureStepSayingWhy) {
    struct Case {
        const char* setting;
        const char* message;
    };
    // One character over the limit, a letter outside ASCII and a control character.
    const Case cases[] = {
        {"LEXUMO_CONTACT_TOWN=12345678901234567890123",
         "LEXUMO_CONTACT_TOWN is 23 characters long; a contact line holds at most 22"},
        {"LEXUMO_CONTACT_TOWN=Z\xC3\xBCRICH", "LEXUMO_CONTACT_TOWN may hold printable ASCII characters only"},
        {"LEXUMO_CONTACT_MAIL=A\tB", "LEXUMO_CONTACT_MAIL may hold printable ASCII characters only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        const ScriptRun run = runScript({c.setting});
        EXPECT_NE(run.status, 0);
        std::string output = run.output;
        // cmake may wrap and indent a long message, so line ends are removed and runs of blanks
        // shrunk to one before the search.
        std::erase(output, '\n');
        for (std::size_t at; (at = output.find("  ")) != std::string::npos;) output.erase(at, 1);
        EXPECT_NE(output.find(c.message), std::string::npos) << run.output;
        // A refused text must leave no header behind.
        EXPECT_TRUE(run.header.empty());
    }
}

}  // namespace
}  // namespace lexumo
