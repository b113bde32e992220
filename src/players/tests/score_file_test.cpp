#include "players/score_file.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
#include "console/testing/program_end.h"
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
};

// writeScoreFile on a fresh console at 80 columns with the cursor on the
// row above MESSAGE_ROW; a key comes once the report waits for one.
Outcome writeReporting(const PlayerRoster& roster) {
    testing::Rig rig;
    rig.console.moveCursor(MESSAGE_ROW - 1, 1);
    rig.platform.typeAt(std::chrono::seconds(5), "x");
    const std::optional<int> status = testing::endStatus([&] { writeScoreFile(rig.console, roster); });
    if (!status) return {};
    return {*status, testing::rowText(rig.console.screen(), MESSAGE_ROW)};
}

// Runs `body` in a child process, which reports its outcome through a pipe.
Outcome inChild(const std::function<Outcome()>& body) {
    int report[2];
    if (::pipe(report) != 0) return {SKIPPED, "no pipe"};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        const Outcome outcome = body();
        const std::string text = std::to_string(outcome.status) + "\n" + outcome.messageRow;
        const bool written = ::write(report[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(report[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const std::size_t newline = text.find('\n');
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || newline == std::string::npos) {
        ADD_FAILURE() << "the child process did not report (wait status " << status << ")";
        return {};
    }
    return {std::stoi(text.substr(0, newline)), text.substr(newline + 1)};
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

::testing::AssertionResult reported(const Outcome& outcome, const std::string& message) {
    if (outcome.status != EXIT_FATAL) {
        return ::testing::AssertionFailure() << "ended with " << outcome.status << ", not EXIT_FATAL";
    }
    const std::string lead = message + " in module LEXUMO91 at address ";
    const std::string& row = outcome.messageRow;
    const std::size_t end = row.find_last_not_of(' ') + 1;
    if (row.compare(0, lead.size(), lead) != 0 || !isAddress(row.substr(lead.size(), end - lead.size()))) {
        return ::testing::AssertionFailure() << "row " << MESSAGE_ROW << " reads '" << row << "'";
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
    EXPECT_TRUE(reported(writeReporting(NEXT), "Path/File access error"));
    EXPECT_TRUE(fs::is_directory(SCORE_FILE_NAME));
    EXPECT_EQ(fileBytes(fs::path(SCORE_FILE_NAME) / "inside"), "kept");
    EXPECT_EQ(namesIn(directory()), std::vector<std::string>{SCORE_FILE_NAME});
}

constexpr uid_t NOBODY = 65534;

// The write as a user without privileges sees it: root may write any file.
TEST_F(ScoreFile, AFileThatMayNotBeWrittenIsRefused) {
    writePrevious();
    fs::permissions(SCORE_FILE_NAME, fs::perms(0444));
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(".", NOBODY, NOBODY), 0);
        ASSERT_EQ(::chown(SCORE_FILE_NAME, NOBODY, NOBODY), 0);
    }
    const Outcome outcome = inChild([root] {
        if (root && (::setgroups(0, nullptr) != 0 || ::setresgid(NOBODY, NOBODY, NOBODY) != 0 ||
                     ::setresuid(NOBODY, NOBODY, NOBODY) != 0)) {
            return Outcome{SKIPPED, std::strerror(errno)};
        }
        return writeReporting(NEXT);
    });
    if (outcome.status == SKIPPED) GTEST_SKIP() << "cannot give up root here: " << outcome.messageRow;
    EXPECT_TRUE(reported(outcome, "Path/File access error"));
    expectPreviousWhole(directory());
}

TEST_F(ScoreFile, ARemovedWorkingDirectoryIsNotFound) {
    fs::create_directory("gone");
    fs::current_path("gone");
    fs::remove(directory() / "gone");
    EXPECT_TRUE(reported(writeReporting(NEXT), "Path not found"));
    EXPECT_TRUE(namesIn(directory()).empty());
}

// Whichever of its files the write would open first goes over the limit.
TEST_F(ScoreFile, NoFreeFileHandleIsTooManyFiles) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers need file handles of their own when they report";
#endif
    writePrevious();
    for (int spare = 0; spare <= 2; ++spare) {
        SCOPED_TRACE(std::to_string(spare) + " handles to spare");
        const Outcome outcome = inChild([spare] {
            const int lowestFree = ::open("/dev/null", O_RDONLY);
            ::close(lowestFree);
            rlimit limit{};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = static_cast<rlim_t>(lowestFree + spare);
            if (lowestFree < 0 || ::setrlimit(RLIMIT_NOFILE, &limit) != 0) return Outcome{SKIPPED, "no limit"};
            return writeReporting(NEXT);
        });
        EXPECT_TRUE(reported(outcome, "Too many files"));
        expectPreviousWhole(directory());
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

// Another process holding the score file until released.
class LockHolder {
public:
    explicit LockHolder(Hold hold) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release_[1]);
            const char locked = takeHold(hold) ? 'y' : 'n';
            char ignored;
            const bool told = ::write(ready[1], &locked, 1) == 1;
            const bool released = ::read(release_[0], &ignored, 1) >= 0;
            ::_exit(told && released ? 0 : 1);
        }
        ::close(ready[1]);
        ::close(release_[0]);
        char answer = 'n';
        locked_ = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    ~LockHolder() { release(); }

    bool locked() const { return locked_; }
    void release() {
        if (pid_ <= 0) return;
        ::close(release_[1]);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    bool locked_ = false;
};

TEST_F(ScoreFile, AFileHeldByAnotherProgramIsPermissionDenied) {
    for (Hold hold : {Hold::RecordLock, Hold::Lease}) {
        SCOPED_TRACE(hold == Hold::Lease ? "lease" : "record lock");
        writePrevious();
        LockHolder holder(hold);
        ASSERT_TRUE(holder.locked());
        EXPECT_TRUE(reported(writeReporting(NEXT), "Permission denied"));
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

TEST_F(ScoreFileOnASmallDisk, AFullDiskIsDiskFullAndTheOldStandingsStay) {
    if (!mountSmallDisk("size=64k,mode=0700")) GTEST_SKIP() << refusal();
    writePrevious();
    const int filler = ::open("filler", O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(filler, 0);
    const std::string block(4096, 'f');
    errno = 0;
    for (int written = 0; written < 64 && ::write(filler, block.data(), block.size()) > 0; ++written) {
    }
    ASSERT_EQ(errno, ENOSPC);
    ::close(filler);
    EXPECT_TRUE(reported(writeReporting(NEXT), "Disk full"));
    expectPreviousWhole(disk(), {"filler"});
}

TEST_F(ScoreFileOnASmallDisk, NoRoomForAnotherEntryIsPathFileAccessError) {
    // Room for the directory and one file.
    if (!mountSmallDisk("nr_inodes=2,mode=0700")) GTEST_SKIP() << refusal();
    writePrevious();
    EXPECT_TRUE(reported(writeReporting(NEXT), "Path/File access error"));
    expectPreviousWhole(disk());
}

TEST_F(ScoreFileOnASmallDisk, AFailedFirstWriteLeavesNoFileBehind) {
    // Room for the new file, none for the one written in its place.
    if (!mountSmallDisk("nr_inodes=2,mode=0700")) GTEST_SKIP() << refusal();
    EXPECT_TRUE(reported(writeReporting(NEXT), "Path/File access error"));
    EXPECT_TRUE(namesIn(disk()).empty());
}

}  // namespace
}  // namespace lexumo
