#include "players/score_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/file_store.h"
#include "console/headless.h"
#include "console/program_end.h"
#include "console/testing/rig.h"
#include "console/testing/screen_text.h"
#include "player_test_support.h"

namespace lexumo {
namespace {

namespace fs = std::filesystem;
using testing::namesIn;
using testing::fileBytes;
using testing::rosterOf;

TEST(ScoreFileText, BytesOfEveryLine) {
    struct Case {
        PlayerRoster roster;
        std::string bytes;
    };
    // Initials stand in quotes with their padding, and lines end in CR LF. Numbers have no leading
    // blank and no zero before the point, so 0.5 is .5 and -0.25 is -.25; 1e7 takes the exponent
    // form 1E+07, with a sign and two digits.
    const std::vector<Case> cases{
        {rosterOf({{"ABC", 37}, {"AB ", 0}}), "\"ABC\",37\r\n\"AB \",0\r\n"},
        {rosterOf({{"X  ", 120}}), "\"X  \",120\r\n"},
        {rosterOf({{"FRA", 12.5f}, {"HAL", 0.5f}, {"QTR", -0.25f}}), "\"FRA\",12.5\r\n\"HAL\",.5\r\n\"QTR\",-.25\r\n"},
        {rosterOf({{"NEG", -3}, {"CAP", TOTAL_CAP}}), "\"NEG\",-3\r\n\"CAP\",99999\r\n"},
        {rosterOf({{"EXP", -1e10f}, {"TEN", 1e7f}, {"SML", 1.5e-7f}}),
         "\"EXP\",-1E+10\r\n\"TEN\",1E+07\r\n\"SML\",1.5E-07\r\n"},
        {rosterOf({{"A\"B", 1}}), "\"A\"B\",1\r\n"},  // a quote inside is written as it is
    };
    for (const Case& c : cases) EXPECT_EQ(scoreFileText(c.roster), c.bytes);

    // The first case again as plain byte values, independent of string escapes: 34 is the quote,
    // 44 the comma, 13 and 10 the line end.
    const std::vector<unsigned char> example{34, 65, 66, 67, 34, 44, 51, 55, 13, 10,
                                             34, 65, 66, 32, 34, 44, 48, 13, 10};
    EXPECT_EQ(scoreFileText(cases[0].roster), std::string(example.begin(), example.end()));
}

// The status of an Outcome whose write returned normally.
constexpr int NOT_ENDED = -1;
constexpr int MESSAGE_ROW = 11;

// How a write went: the status it ended the program with (if it did) and
// the screen row that holds the message of the report.
struct Outcome {
    int status = NOT_ENDED;
    std::string messageRow;
    std::string reason = {};  // the line left for standard error
};

// writeScoreFile on a fresh console at 80 columns with the cursor on the
// row above MESSAGE_ROW; a key comes once the report waits for one. On the
// platform `P` made of `args`.
template <class P = testing::RecordingPlatform, class... Args>
Outcome writeReporting(const PlayerRoster& roster, Args&&... args) {
    testing::RigOn<P> rig(std::forward<Args>(args)...);
    rig.console.moveCursor(MESSAGE_ROW - 1, 1);
    rig.platform.typeAt(std::chrono::seconds(5), "x");
    try {
        writeScoreFile(rig.console, roster);
    } catch (const ProgramEnd& end) {
        return {end.status, testing::rowText(rig.console.screen(), MESSAGE_ROW), end.reason};
    }
    return {};
}

// "SSSS:OOOO": two groups of four upper-case hexadecimal digits.
bool isAddress(const std::string& text) {
    // The length is tested first, which makes text[4] valid to read.
    if (text.size() != 9 || text[4] != ':') return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // isdigit is undefined for negative values, hence the cast; lower-case hexadecimal digits
        // are refused.
        if (i != 4 && !std::isdigit(static_cast<unsigned char>(text[i])) && (text[i] < 'A' || text[i] > 'F')) {
            return false;
        }
    }
    return true;
}

// The report on the screen with `message`, and the line for standard error
// with what the system said, when `reason` is given.
::testing::AssertionResult reported(const Outcome& outcome, const std::string& message,
                                    const std::string& reason = {}) {
    if (outcome.status != EXIT_FATAL) {
        return ::testing::AssertionFailure() << "ended with " << outcome.status << ", not EXIT_FATAL";
    }
    const std::string lead = message + " in module LEXUMO91 at address ";
    const std::string& row = outcome.messageRow;
    // On a blank row the search gives npos and the + 1 wraps to 0. That does no harm, since the
    // comparison with `lead` fails first and substr is then not evaluated.
    const std::size_t end = row.find_last_not_of(' ') + 1;
    if (row.compare(0, lead.size(), lead) != 0 || !isAddress(row.substr(lead.size(), end - lead.size()))) {
        return ::testing::AssertionFailure() << "row " << MESSAGE_ROW << " reads '" << row << "'";
    }
    // With a reason the line is message, file name and reason joined by colons; without one it is
    // the message alone, with no empty tail.
    const std::string line = reason.empty() ? message : message + ": " + std::string(SCORE_FILE_NAME) + ": " + reason;
    if (outcome.reason != line) {
        return ::testing::AssertionFailure() << "the line left reads '" << outcome.reason << "', not '" << line << "'";
    }
    return ::testing::AssertionSuccess();
}

const PlayerRoster PREVIOUS = rosterOf({{"ABC", 37}, {"AB ", 0}, {"X  ", 12.5f}});
const PlayerRoster NEXT = rosterOf({{"ABC", 99999}, {"AB ", -1e10f}, {"X  ", 0.5f}});

using ScoreFile = testing::InScratchDirectory;

TEST_F(ScoreFile, HoldsTheStandingsAndLeavesTheScreenAlone) {
    testing::Rig rig;
    // Unusual colours and cursor position, so that a reset to defaults during the write would
    // show.
    rig.console.setColors(14, 4);
    rig.console.moveCursor(7, 9);
    const Screen before = rig.console.screen();
    writeScoreFile(rig.console, PREVIOUS);
    EXPECT_EQ(fileBytes(SCORE_FILE_NAME), scoreFileText(PREVIOUS));
    // The score file must be the sole entry, so a helper file left behind by the write fails here
    // too.
    EXPECT_EQ(namesIn(directory()), std::vector<std::string>{SCORE_FILE_NAME});
    EXPECT_EQ(rig.console.screen(), before);
    EXPECT_EQ(rig.console.cursorRow(), 7);
    EXPECT_EQ(rig.console.cursorColumn(), 9);
    EXPECT_EQ(rig.console.foreground(), 14);
    EXPECT_EQ(rig.console.background(), 4);
}

TEST_F(ScoreFile, ASecondRunWithFewerPlayersReplacesTheFileWhole) {
    EXPECT_EQ(writeReporting(PREVIOUS).status, NOT_ENDED);
    EXPECT_EQ(fileBytes(SCORE_FILE_NAME), scoreFileText(PREVIOUS));
    // One line replaces three; had the file been overwritten in place without truncation, the old
    // tail would remain after the first line.
    const PlayerRoster fewer = rosterOf({{"Z  ", 1}});
    EXPECT_EQ(writeReporting(fewer).status, NOT_ENDED);
    EXPECT_EQ(fileBytes(SCORE_FILE_NAME), "\"Z  \",1\r\n");
    EXPECT_EQ(namesIn(directory()), std::vector<std::string>{SCORE_FILE_NAME});
}

// The console's own file service is the disk's.
TEST_F(ScoreFile, ADirectoryOfThatNameIsRefused) {
    // A directory under the file's name makes the real disk refuse the write, and it must survive
    // the attempt.
    fs::create_directory(SCORE_FILE_NAME);
    EXPECT_TRUE(reported(writeReporting(NEXT), "Path/File access error", "Is a directory"));
    EXPECT_TRUE(fs::is_directory(SCORE_FILE_NAME));
}

// A console whose file service gives the outcome it is told to.
class RefusingPlatform : public HeadlessPlatform {
public:
    explicit RefusingPlatform(FileOutcome outcome) : outcome_(std::move(outcome)) {}
    // Ignores name and text and touches no disk, so the test using it needs no scratch directory.
    FileOutcome replaceFile(const std::string&, std::string_view) override { return outcome_; }

private:
    FileOutcome outcome_;
};

TEST(ScoreFileReport, EveryFaultEndsTheProgramWithItsMessageAndTheSystemsWords) {
    struct Case {
        FileFault fault;
        const char* reason;
        const char* message;
    };
    const Case cases[] = {
        {FileFault::permissionDenied, "Resource temporarily unavailable", "Permission denied"},
        {FileFault::pathFileAccess, "Read-only file system", "Path/File access error"},
        {FileFault::pathFileAccess, "", "Path/File access error"},  // the system said nothing
        {FileFault::pathNotFound, "No such file or directory", "Path not found"},
        {FileFault::tooManyFiles, "Too many open files", "Too many files"},
        {FileFault::diskFull, "No space left on device", "Disk full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Outcome outcome = writeReporting<RefusingPlatform>(NEXT, FileOutcome{c.fault, c.reason});
        EXPECT_TRUE(reported(outcome, c.message, c.reason));
    }
}

}  // namespace
}  // namespace lexumo
