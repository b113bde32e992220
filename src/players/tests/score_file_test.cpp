#include "players/score_file.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <fstream>
#include <string>
#include <vector>

#include "console/program_end.h"
#include "console/testing/command.h"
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

    const std::vector<unsigned char> example{34, 65, 66, 67, 34, 44, 51, 55, 13, 10,
                                             34, 65, 66, 32, 34, 44, 48, 13, 10};
    EXPECT_EQ(scoreFileText(cases[0].roster), std::string(example.begin(), example.end()));
}

constexpr int NOT_ENDED = -1;
constexpr int SKIPPED = -2;
constexpr int MESSAGE_ROW = 11;

// How a write went: the status it ended the program with (if it did) and
// the screen row that holds the message of the report.
struct Outcome {
    int status = NOT_ENDED;
    std::string messageRow;
    std::string reason = {};  // the line left for standard error
};

// writeScoreFile on a fresh console at 80 columns with the cursor on the
// row above MESSAGE_ROW; a key comes once the report waits for one.
Outcome writeReporting(const PlayerRoster& roster) {
    testing::Rig rig;
    rig.console.moveCursor(MESSAGE_ROW - 1, 1);
    rig.platform.typeAt(std::chrono::seconds(5), "x");
    try {
        writeScoreFile(rig.console, roster);
    } catch (const ProgramEnd& end) {
        return {end.status, testing::rowText(rig.console.screen(), MESSAGE_ROW), end.reason};
    }
    return {};
}

// Runs `body` in a child process, which reports its outcome through a pipe.
Outcome inChild(const std::function<Outcome()>& body) {
    const testing::CommandResult child = testing::runInChild([&body] {
        const Outcome outcome = body();
        return std::to_string(outcome.status) + "\n" + outcome.messageRow + "\n" + outcome.reason;
    });
    const std::string& text = child.output;
    const std::size_t newline = text.find('\n');
    const std::size_t second = text.find('\n', newline + 1);
    if (child.status != 0 || second == std::string::npos) {
        ADD_FAILURE() << "the child process did not report (status " << child.status << ")";
        return {};
    }
    return {std::stoi(text.substr(0, newline)), text.substr(newline + 1, second - newline - 1),
            text.substr(second + 1)};
}

// "SSSS:OOOO": two groups of four upper-case hexadecimal digits.
bool isAddress(const std::string& text) {
    if (text.size() != 9 || text[4] != ':') return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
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
    const std::size_t end = row.find_last_not_of(' ') + 1;
    if (row.compare(0, lead.size(), lead) != 0 || !isAddress(row.substr(lead.size(), end - lead.size()))) {
        return ::testing::AssertionFailure() << "row " << MESSAGE_ROW << " reads '" << row << "'";
    }
    const std::string line = reason.empty() ? message : message + ": " + std::string(SCORE_FILE_NAME) + ": " + reason;
    if (outcome.reason != line) {
        return ::testing::AssertionFailure() << "the line left reads '" << outcome.reason << "', not '" << line << "'";
    }
    return ::testing::AssertionSuccess();
}

const PlayerRoster PREVIOUS = rosterOf({{"ABC", 37}, {"AB ", 0}, {"X  ", 12.5f}});
const PlayerRoster NEXT = rosterOf({{"ABC", 99999}, {"AB ", -1e10f}, {"X  ", 0.5f}});

class ScoreFile : public testing::InScratchDirectoryWithUmask {
protected:
    // The standings of an earlier round, on disk.
    void writePrevious() { std::ofstream(SCORE_FILE_NAME, std::ios::binary) << scoreFileText(PREVIOUS); }

    // The earlier standings whole, and nothing left behind beside them.
    void expectPreviousWhole(const fs::path& where, std::set<std::string> others = {}) {
        EXPECT_EQ(fileBytes(where / SCORE_FILE_NAME), scoreFileText(PREVIOUS));
        others.insert(SCORE_FILE_NAME);
        EXPECT_EQ(namesIn(where), std::vector<std::string>(others.begin(), others.end()));
    }
};

TEST_F(ScoreFile, HoldsTheStandingsAndLeavesTheScreenAlone) {
    testing::Rig rig;
    rig.console.setColors(14, 4);
    rig.console.moveCursor(7, 9);
    const Screen before = rig.console.screen();
    writeScoreFile(rig.console, PREVIOUS);
    EXPECT_EQ(fileBytes(SCORE_FILE_NAME), scoreFileText(PREVIOUS));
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
    const PlayerRoster fewer = rosterOf({{"Z  ", 1}});
    EXPECT_EQ(writeReporting(fewer).status, NOT_ENDED);
    EXPECT_EQ(fileBytes(SCORE_FILE_NAME), "\"Z  \",1\r\n");
    EXPECT_EQ(namesIn(directory()), std::vector<std::string>{SCORE_FILE_NAME});
}

TEST_F(ScoreFile, ANewFileIsOrdinaryAndAnOldOneKeepsItsPermissions) {
    EXPECT_EQ(writeReporting(PREVIOUS).status, NOT_ENDED);
    EXPECT_EQ(fs::status(SCORE_FILE_NAME).permissions(), fs::perms(0644));  // 0666 under umask 022
    fs::permissions(SCORE_FILE_NAME, fs::perms(0600));
    EXPECT_EQ(writeReporting(NEXT).status, NOT_ENDED);
    EXPECT_EQ(fileBytes(SCORE_FILE_NAME), scoreFileText(NEXT));
    EXPECT_EQ(fs::status(SCORE_FILE_NAME).permissions(), fs::perms(0600));
}

TEST_F(ScoreFile, ADirectoryOfThatNameIsRefused) {
    fs::create_directory(SCORE_FILE_NAME);
    std::ofstream(fs::path(SCORE_FILE_NAME) / "inside") << "kept";
    EXPECT_TRUE(reported(writeReporting(NEXT), "Path/File access error", "Is a directory"));
    EXPECT_TRUE(fs::is_directory(SCORE_FILE_NAME));
    EXPECT_EQ(fileBytes(fs::path(SCORE_FILE_NAME) / "inside"), "kept");
    EXPECT_EQ(namesIn(directory()), std::vector<std::string>{SCORE_FILE_NAME});
}

constexpr uid_t NOBODY = 65534;
constexpr uid_t DAEMON = 1;

// Runs `body` in a child process as the user nobody when the tests run as
// root (root may write any file); as the user running the tests otherwise.
Outcome asOrdinaryUser(const std::function<Outcome()>& body) {
    const bool root = ::geteuid() == 0;
    return inChild([root, &body] {
        if (root && (::setgroups(0, nullptr) != 0 || ::setresgid(NOBODY, NOBODY, NOBODY) != 0 ||
                     ::setresuid(NOBODY, NOBODY, NOBODY) != 0)) {
            return Outcome{SKIPPED, std::strerror(errno)};
        }
        return body();
    });
}

TEST_F(ScoreFile, AFileThatMayNotBeWrittenIsRefused) {
    writePrevious();
    fs::permissions(SCORE_FILE_NAME, fs::perms(0444));
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(".", NOBODY, NOBODY), 0);
        ASSERT_EQ(::chown(SCORE_FILE_NAME, NOBODY, NOBODY), 0);
    }
    const Outcome outcome = asOrdinaryUser([] { return writeReporting(NEXT); });
    if (outcome.status == SKIPPED) GTEST_SKIP() << "cannot give up root here: " << outcome.messageRow;
    EXPECT_TRUE(reported(outcome, "Path/File access error", "Permission denied"));
    expectPreviousWhole(directory());
}

// No new name may be made beside the file, so it is written over.
TEST_F(ScoreFile, AWritableFileInAReadOnlyFolderTakesTheStandings) {
    writePrevious();
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(SCORE_FILE_NAME, NOBODY, NOBODY), 0);
    }
    fs::permissions(".", fs::perms(0555));
    const Outcome outcome = asOrdinaryUser([] { return writeReporting(NEXT); });
    fs::permissions(".", fs::perms(0700));
    if (outcome.status == SKIPPED) GTEST_SKIP() << "cannot give up root here: " << outcome.messageRow;
    EXPECT_EQ(outcome.status, NOT_ENDED) << outcome.reason;
    EXPECT_EQ(fileBytes(SCORE_FILE_NAME), scoreFileText(NEXT));
    EXPECT_EQ(namesIn(directory()), std::vector<std::string>{SCORE_FILE_NAME});
}

// Whoever writes, the file stays its owner's, in its group and mode: root
// gives a renamed file back, an ordinary user writes another's file over.
TEST_F(ScoreFile, TheFileKeepsItsOwnerGroupAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
    struct Case {
        const char* writer;
        uid_t owner;
        mode_t mode;
        bool asNobody;
    };
    for (const Case& c : {Case{"root", NOBODY, 0640, false}, Case{"nobody", DAEMON, 0666, true}}) {
        SCOPED_TRACE(std::string("written by ") + c.writer);
        writePrevious();
        ASSERT_EQ(::chown(".", NOBODY, NOBODY), 0);
        ASSERT_EQ(::chown(SCORE_FILE_NAME, c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(SCORE_FILE_NAME, c.mode), 0);
        const auto write = [] { return writeReporting(NEXT); };
        const Outcome outcome = c.asNobody ? asOrdinaryUser(write) : write();
        ASSERT_NE(outcome.status, SKIPPED) << "cannot give up root here: " << outcome.messageRow;
        EXPECT_EQ(outcome.status, NOT_ENDED) << outcome.reason;
        struct stat status {};
        ASSERT_EQ(::stat(SCORE_FILE_NAME, &status), 0);
        EXPECT_EQ(status.st_uid, c.owner);
        EXPECT_EQ(status.st_gid, c.owner);
        EXPECT_EQ(status.st_mode & 07777, c.mode);
        EXPECT_EQ(fileBytes(SCORE_FILE_NAME), scoreFileText(NEXT));
        EXPECT_EQ(namesIn(directory()), std::vector<std::string>{SCORE_FILE_NAME});
    }
}

// The standings go to the file a link leads to, in that file's folder; the
// link stays as it was.
TEST_F(ScoreFile, ASymbolicLinkTakesTheStandingsToItsTarget) {
    struct Case {
        const char* link;          // LEXUMO91.DAT -> link
        const char* target;        // the file it comes to, from the scratch directory
        bool targetExists;
        std::set<std::string> inFolder;  // what the target's folder holds afterwards
    };
    const std::vector<Case> cases{
        {"elsewhere/scores.dat", "elsewhere/scores.dat", true, {"scores.dat"}},
        {"*/elsewhere/scores.dat", "elsewhere/scores.dat", true, {"scores.dat"}},  // * = absolute
        {"elsewhere/hop", "elsewhere/scores.dat", true, {"hop", "scores.dat"}},   // hop -> scores.dat
        {"elsewhere/new.dat", "elsewhere/new.dat", false, {"new.dat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        fs::create_directory("elsewhere");
        if (c.targetExists) std::ofstream(c.target, std::ios::binary) << scoreFileText(PREVIOUS);
        fs::create_symlink("scores.dat", "elsewhere/hop");
        std::string link = c.link;
        if (link.front() == '*') link = (directory() / link.substr(2)).string();
        fs::create_symlink(link, SCORE_FILE_NAME);

        EXPECT_EQ(writeReporting(NEXT).status, NOT_ENDED);
        EXPECT_EQ(fileBytes(c.target), scoreFileText(NEXT));
        EXPECT_TRUE(fs::is_symlink(SCORE_FILE_NAME));
        EXPECT_EQ(fs::read_symlink(SCORE_FILE_NAME), link);
        EXPECT_EQ(namesIn(directory()), (std::vector<std::string>{SCORE_FILE_NAME, "elsewhere"}));
        std::set<std::string> inFolder = c.inFolder;
        inFolder.insert("hop");
        EXPECT_EQ(namesIn("elsewhere"), std::vector<std::string>(inFolder.begin(), inFolder.end()));
        fs::remove_all("elsewhere");
        fs::remove(SCORE_FILE_NAME);
    }
}

TEST_F(ScoreFile, EveryNameOfAFileWithTwoLinksShowsTheStandings) {
    writePrevious();
    fs::create_hard_link(SCORE_FILE_NAME, "copy.dat");
    EXPECT_EQ(writeReporting(NEXT).status, NOT_ENDED);
    EXPECT_EQ(fileBytes(SCORE_FILE_NAME), scoreFileText(NEXT));
    EXPECT_EQ(fileBytes("copy.dat"), scoreFileText(NEXT));
    EXPECT_TRUE(fs::equivalent(SCORE_FILE_NAME, "copy.dat"));
    EXPECT_EQ(namesIn(directory()), (std::vector<std::string>{SCORE_FILE_NAME, "copy.dat"}));
}

// A process that has ended, whose number is free.
pid_t goneProcess() {
    testing::Child gone([] { return 0; });
    gone.wait();
    return gone.pid();
}

TEST_F(ScoreFile, TheNextWriteTakesAwayWhatAKilledRunLeft) {
    writePrevious();
    const std::string gone = std::string(SCORE_FILE_NAME) + "." + std::to_string(goneProcess()) + ".0.tmp";
    const std::string living = std::string(SCORE_FILE_NAME) + "." + std::to_string(::getppid()) + ".0.tmp";
    const std::set<std::string> kept{SCORE_FILE_NAME, living, "LEXUMO91.DAT.1.tmp", "LEXUMO91.DAT.bak",
                                     "OTHER.DAT.99999999.0.tmp"};
    for (const std::string& name : kept) {
        if (name != SCORE_FILE_NAME) std::ofstream(name) << "partial";
    }
    std::ofstream(gone) << "partial";
    EXPECT_EQ(writeReporting(NEXT).status, NOT_ENDED);
    EXPECT_EQ(fileBytes(SCORE_FILE_NAME), scoreFileText(NEXT));
    EXPECT_EQ(namesIn(directory()), std::vector<std::string>(kept.begin(), kept.end()));
}

TEST_F(ScoreFile, ARemovedWorkingDirectoryIsNotFound) {
    fs::create_directory("gone");
    fs::current_path("gone");
    fs::remove(directory() / "gone");
    EXPECT_TRUE(reported(writeReporting(NEXT), "Path not found", "No such file or directory"));
    EXPECT_EQ(namesIn(directory()), std::vector<std::string>{});
}

// With no handle to spare the file cannot be opened; with one, it is
// written over, as the file beside it for the rename gets none.
TEST_F(ScoreFile, NoFreeFileHandleIsTooManyFilesAndOneIsEnough) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers need file handles of their own when they report";
#endif
    for (int spare = 0; spare <= 2; ++spare) {
        SCOPED_TRACE(std::to_string(spare) + " handles to spare");
        writePrevious();
        const Outcome outcome = inChild([spare] {
            const int lowestFree = ::open("/dev/null", O_RDONLY);
            ::close(lowestFree);
            rlimit limit{};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = static_cast<rlim_t>(lowestFree + spare);
            if (lowestFree < 0 || ::setrlimit(RLIMIT_NOFILE, &limit) != 0) return Outcome{SKIPPED, "no limit"};
            return writeReporting(NEXT);
        });
        if (spare == 0) {
            EXPECT_TRUE(reported(outcome, "Too many files", "Too many open files"));
            expectPreviousWhole(directory());
        } else {
            EXPECT_EQ(outcome.status, NOT_ENDED) << outcome.reason;
            EXPECT_EQ(fileBytes(SCORE_FILE_NAME), scoreFileText(NEXT));
            EXPECT_EQ(namesIn(directory()), std::vector<std::string>{SCORE_FILE_NAME});
        }
    }
}

// How another program holds the score file.
enum class Hold { RecordLock, Lease };

// Takes the hold on the open score file; true when it holds.
bool takeHold(Hold hold) {
    if (hold == Hold::Lease) {
        ::signal(SIGIO, SIG_IGN);  // the lease-break notice
        const int fd = ::open(SCORE_FILE_NAME, O_RDONLY);
        return fd >= 0 && ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
    }
    const int fd = ::open(SCORE_FILE_NAME, O_RDWR);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return fd >= 0 && ::fcntl(fd, F_SETLK, &whole) == 0;
}

// Another process holding the score file until released: it says whether
// it holds and keeps it until its standard input ends.
class LockHolder {
public:
    explicit LockHolder(Hold hold)
        : child_(
              [hold] {
                  const std::string locked = takeHold(hold) ? "y\n" : "n\n";
                  char ignored;
                  const bool told = ::write(STDOUT_FILENO, locked.data(), locked.size()) == 2;
                  const bool released = ::read(STDIN_FILENO, &ignored, 1) >= 0;
                  return told && released ? 0 : 1;
              },
              {.input = testing::Stream::pipe(), .output = testing::Stream::pipe()}),
          locked_(child_.readLine() == "y") {}

    bool locked() const { return locked_; }
    void release() {
        child_.closeInput();
        child_.wait();
    }

private:
    testing::Child child_;
    bool locked_;
};

TEST_F(ScoreFile, AFileHeldByAnotherProgramIsPermissionDenied) {
    for (Hold hold : {Hold::RecordLock, Hold::Lease}) {
        SCOPED_TRACE(hold == Hold::Lease ? "lease" : "record lock");
        writePrevious();
        LockHolder holder(hold);
        ASSERT_TRUE(holder.locked());
        EXPECT_TRUE(reported(writeReporting(NEXT), "Permission denied", "Resource temporarily unavailable"));
        expectPreviousWhole(directory());

        holder.release();
        EXPECT_EQ(writeReporting(NEXT).status, NOT_ENDED);
        EXPECT_EQ(fileBytes(SCORE_FILE_NAME), scoreFileText(NEXT));
    }
}

// A tiny file system of its own, mounted where root allows it.
class ScoreFileOnASmallDisk : public ScoreFile {
protected:
    // Mounts it and works in it; false when the machine does not allow it.
    bool mountSmallDisk(const std::string& options) {
        disk_ = directory() / "disk";
        fs::create_directory(disk_);
        if (::mount("tmpfs", disk_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            refusal_ = std::string("cannot mount a small tmpfs here: ") + std::strerror(errno);
            return false;
        }
        mounted_ = true;
        fs::current_path(disk_);
        return true;
    }

    void TearDown() override {
        if (mounted_) {
            fs::current_path(directory());
            ::umount2(disk_.c_str(), MNT_DETACH);
        }
        ScoreFile::TearDown();
    }

    const fs::path& disk() const { return disk_; }
    const std::string& refusal() const { return refusal_; }

private:
    fs::path disk_;
    std::string refusal_;
    bool mounted_ = false;
};

// Fills the disk to the last block.
void fillDisk() {
    const int filler = ::open("filler", O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(filler, 0);
    const std::string block(4096, 'f');
    errno = 0;
    for (int written = 0; written < 64 && ::write(filler, block.data(), block.size()) > 0; ++written) {
    }
    ASSERT_EQ(errno, ENOSPC);
    ::close(filler);
}

// The old file's own room holds the new standings.
TEST_F(ScoreFileOnASmallDisk, AFullDiskStillTakesTheStandingsOverTheOldOnes) {
    if (!mountSmallDisk("size=64k,mode=0700")) GTEST_SKIP() << refusal();
    writePrevious();
    ASSERT_NO_FATAL_FAILURE(fillDisk());
    EXPECT_EQ(writeReporting(NEXT).status, NOT_ENDED);
    EXPECT_EQ(fileBytes(SCORE_FILE_NAME), scoreFileText(NEXT));
    EXPECT_EQ(namesIn(disk()), (std::vector<std::string>{SCORE_FILE_NAME, "filler"}));
}

// An empty old file has no room of its own, a missing one none at all.
TEST_F(ScoreFileOnASmallDisk, AFullDiskWithoutRoomIsDiskFullAndLeavesTheFileAsItWas) {
    if (!mountSmallDisk("size=64k,mode=0700")) GTEST_SKIP() << refusal();
    ASSERT_NO_FATAL_FAILURE(fillDisk());
    EXPECT_TRUE(reported(writeReporting(NEXT), "Disk full", "No space left on device"));
    EXPECT_EQ(namesIn(disk()), std::vector<std::string>{"filler"});

    std::ofstream(SCORE_FILE_NAME).close();
    EXPECT_TRUE(reported(writeReporting(NEXT), "Disk full", "No space left on device"));
    EXPECT_EQ(fileBytes(SCORE_FILE_NAME), "");
    EXPECT_EQ(namesIn(disk()), (std::vector<std::string>{SCORE_FILE_NAME, "filler"}));
}

// No free entry for the file beside it: the old file is written over.
TEST_F(ScoreFileOnASmallDisk, NoRoomForAnotherEntryStillTakesTheStandings) {
    // Room for the directory and one file.
    if (!mountSmallDisk("nr_inodes=2,mode=0700")) GTEST_SKIP() << refusal();
    writePrevious();
    EXPECT_EQ(writeReporting(NEXT).status, NOT_ENDED);
    EXPECT_EQ(fileBytes(SCORE_FILE_NAME), scoreFileText(NEXT));
    EXPECT_EQ(namesIn(disk()), std::vector<std::string>{SCORE_FILE_NAME});
}

TEST_F(ScoreFileOnASmallDisk, NoRoomForTheFileItselfIsPathFileAccessError) {
    // Room for the directory alone.
    if (!mountSmallDisk("nr_inodes=1,mode=0700")) GTEST_SKIP() << refusal();
    EXPECT_TRUE(reported(writeReporting(NEXT), "Path/File access error", "No space left on device"));
    EXPECT_EQ(namesIn(disk()), std::vector<std::string>{});
}

}  // namespace
}  // namespace lexumo
