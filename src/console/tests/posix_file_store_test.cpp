// The machine's own file system replacing a file whole: links, locks,
// owners, leftovers of killed runs, full disks and spent handles.
#include "console/posix_file_store.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/testing/command.h"
#include "console/testing/files.h"
#include "console/testing/scratch_directory.h"
#include "console/testing/wait.h"

namespace lexumo {

void PrintTo(FileFault fault, std::ostream* out) { *out << "FileFault " << static_cast<int>(fault); }

namespace {

namespace fs = std::filesystem;
using testing::fileBytes;
using testing::namesIn;

constexpr const char* NAME = "SCORES.DAT";
const std::string PREVIOUS = "\"ABC\",37\r\n\"AB \",0\r\n\"X  \",12.5\r\n";
const std::string NEXT = "\"ABC\",99999\r\n\"AB \",-1E+10\r\n\"X  \",.5\r\n";

// How a replacement went, or why the case could not be set up.
struct Outcome {
    FileFault fault = FileFault::none;
    std::string reason = {};
    std::string skipped = {};
};

Outcome replaced(std::string_view bytes) {
    const FileOutcome outcome = replacePosixFile(NAME, bytes);
    return {outcome.fault, outcome.reason};
}

::testing::AssertionResult faulted(const Outcome& outcome, FileFault fault, const std::string& reason) {
    if (outcome.fault != fault || outcome.reason != reason) {
        return ::testing::AssertionFailure() << "fault " << static_cast<int>(outcome.fault) << " (" << outcome.reason
                                             << "), not " << static_cast<int>(fault) << " (" << reason << ")";
    }
    return ::testing::AssertionSuccess();
}

// Runs `body` in a child process, which reports its outcome through a pipe.
Outcome inChild(const std::function<Outcome()>& body) {
    const testing::CommandResult child = testing::runInChild([&body] {
        const Outcome outcome = body();
        return outcome.skipped.empty() ? std::to_string(static_cast<int>(outcome.fault)) + "\n" + outcome.reason
                                       : "skipped\n" + outcome.skipped;
    });
    const std::size_t newline = child.output.find('\n');
    if (child.status != 0 || newline == std::string::npos) {
        ADD_FAILURE() << "the child process did not report (status " << child.status << ")";
        return {};
    }
    const std::string first = child.output.substr(0, newline);
    const std::string rest = child.output.substr(newline + 1);
    if (first == "skipped") return {.skipped = rest};
    return {static_cast<FileFault>(std::stoi(first)), rest};
}

class ReplaceFile : public testing::InScratchDirectoryWithUmask {
protected:
    // The bytes of an earlier replacement, on disk.
    void writePrevious() { std::ofstream(NAME, std::ios::binary) << PREVIOUS; }

    // The earlier bytes whole, and nothing left behind beside them.
    void expectPreviousWhole(const fs::path& where, std::set<std::string> others = {}) {
        EXPECT_EQ(fileBytes(where / NAME), PREVIOUS);
        others.insert(NAME);
        EXPECT_EQ(namesIn(where), std::vector<std::string>(others.begin(), others.end()));
    }
};

TEST_F(ReplaceFile, ANewFileIsOrdinaryAndAnOldOneKeepsItsPermissions) {
    EXPECT_EQ(replaced(PREVIOUS).fault, FileFault::none);
    EXPECT_EQ(fs::status(NAME).permissions(), fs::perms(0644));  // 0666 under umask 022
    fs::permissions(NAME, fs::perms(0600));
    EXPECT_EQ(replaced(NEXT).fault, FileFault::none);
    EXPECT_EQ(fileBytes(NAME), NEXT);
    EXPECT_EQ(fs::status(NAME).permissions(), fs::perms(0600));
}

// A device of that name is refused with the reason, and left as it is.
TEST_F(ReplaceFile, ADeviceOfThatNameIsRefusedWithTheReason) {
    fs::create_symlink("/dev/full", NAME);
    EXPECT_TRUE(faulted(replaced(NEXT), FileFault::pathFileAccess, "Not a regular file"));
    EXPECT_EQ(fs::read_symlink(NAME), "/dev/full");
    EXPECT_EQ(namesIn(directory()), std::vector<std::string>{NAME});
}

TEST_F(ReplaceFile, ADirectoryOfThatNameIsRefused) {
    fs::create_directory(NAME);
    std::ofstream(fs::path(NAME) / "inside") << "kept";
    EXPECT_TRUE(faulted(replaced(NEXT), FileFault::pathFileAccess, "Is a directory"));
    EXPECT_TRUE(fs::is_directory(NAME));
    EXPECT_EQ(fileBytes(fs::path(NAME) / "inside"), "kept");
    EXPECT_EQ(namesIn(directory()), std::vector<std::string>{NAME});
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
            return Outcome{.skipped = std::strerror(errno)};
        }
        return body();
    });
}

TEST_F(ReplaceFile, AFileThatMayNotBeWrittenIsRefused) {
    writePrevious();
    fs::permissions(NAME, fs::perms(0444));
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(".", NOBODY, NOBODY), 0);
        ASSERT_EQ(::chown(NAME, NOBODY, NOBODY), 0);
    }
    const Outcome outcome = asOrdinaryUser([] { return replaced(NEXT); });
    if (!outcome.skipped.empty()) GTEST_SKIP() << "cannot give up root here: " << outcome.skipped;
    EXPECT_TRUE(faulted(outcome, FileFault::pathFileAccess, "Permission denied"));
    expectPreviousWhole(directory());
}

// No new name may be made beside the file, so it is written over.
TEST_F(ReplaceFile, AWritableFileInAReadOnlyFolderTakesTheBytes) {
    writePrevious();
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(NAME, NOBODY, NOBODY), 0);
    }
    fs::permissions(".", fs::perms(0555));
    const Outcome outcome = asOrdinaryUser([] { return replaced(NEXT); });
    fs::permissions(".", fs::perms(0700));
    if (!outcome.skipped.empty()) GTEST_SKIP() << "cannot give up root here: " << outcome.skipped;
    EXPECT_EQ(outcome.fault, FileFault::none) << outcome.reason;
    EXPECT_EQ(fileBytes(NAME), NEXT);
    EXPECT_EQ(namesIn(directory()), std::vector<std::string>{NAME});
}

// Whoever writes, the file stays its owner's, in its group and mode: root
// gives a renamed file back, an ordinary user writes another's file over.
TEST_F(ReplaceFile, TheFileKeepsItsOwnerGroupAndMode) {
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
        ASSERT_EQ(::chown(NAME, c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(NAME, c.mode), 0);
        const auto write = [] { return replaced(NEXT); };
        const Outcome outcome = c.asNobody ? asOrdinaryUser(write) : write();
        ASSERT_EQ(outcome.skipped, "") << "cannot give up root here";
        EXPECT_EQ(outcome.fault, FileFault::none) << outcome.reason;
        struct stat status {};
        ASSERT_EQ(::stat(NAME, &status), 0);
        EXPECT_EQ(status.st_uid, c.owner);
        EXPECT_EQ(status.st_gid, c.owner);
        EXPECT_EQ(status.st_mode & 07777, c.mode);
        EXPECT_EQ(fileBytes(NAME), NEXT);
        EXPECT_EQ(namesIn(directory()), std::vector<std::string>{NAME});
    }
}

// The bytes go to the file a link leads to, in that file's folder; the
// link stays as it was.
TEST_F(ReplaceFile, ASymbolicLinkTakesTheBytesToItsTarget) {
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
        if (c.targetExists) std::ofstream(c.target, std::ios::binary) << PREVIOUS;
        fs::create_symlink("scores.dat", "elsewhere/hop");
        std::string link = c.link;
        if (link.front() == '*') link = (directory() / link.substr(2)).string();
        fs::create_symlink(link, NAME);

        EXPECT_EQ(replaced(NEXT).fault, FileFault::none);
        EXPECT_EQ(fileBytes(c.target), NEXT);
        EXPECT_TRUE(fs::is_symlink(NAME));
        EXPECT_EQ(fs::read_symlink(NAME), link);
        EXPECT_EQ(namesIn(directory()), (std::vector<std::string>{NAME, "elsewhere"}));
        std::set<std::string> inFolder = c.inFolder;
        inFolder.insert("hop");
        EXPECT_EQ(namesIn("elsewhere"), std::vector<std::string>(inFolder.begin(), inFolder.end()));
        fs::remove_all("elsewhere");
        fs::remove(NAME);
    }
}

TEST_F(ReplaceFile, EveryNameOfAFileWithTwoLinksShowsTheNewBytes) {
    writePrevious();
    fs::create_hard_link(NAME, "copy.dat");
    EXPECT_EQ(replaced(NEXT).fault, FileFault::none);
    EXPECT_EQ(fileBytes(NAME), NEXT);
    EXPECT_EQ(fileBytes("copy.dat"), NEXT);
    EXPECT_TRUE(fs::equivalent(NAME, "copy.dat"));
    EXPECT_EQ(namesIn(directory()), (std::vector<std::string>{NAME, "copy.dat"}));
}

// A process that has ended, whose number is free.
pid_t goneProcess() {
    testing::Child gone([] { return 0; });
    gone.wait();
    return gone.pid();
}

TEST_F(ReplaceFile, TheNextWriteTakesAwayWhatAKilledRunLeft) {
    writePrevious();
    const std::string gone = std::string(NAME) + "." + std::to_string(goneProcess()) + ".0.tmp";
    const std::string living = std::string(NAME) + "." + std::to_string(::getppid()) + ".0.tmp";
    const std::set<std::string> kept{NAME, living, "SCORES.DAT.1.tmp", "SCORES.DAT.bak",
                                     "OTHER.DAT.99999999.0.tmp"};
    for (const std::string& name : kept) {
        if (name != NAME) std::ofstream(name) << "partial";
    }
    std::ofstream(gone) << "partial";
    EXPECT_EQ(replaced(NEXT).fault, FileFault::none);
    EXPECT_EQ(fileBytes(NAME), NEXT);
    EXPECT_EQ(namesIn(directory()), std::vector<std::string>(kept.begin(), kept.end()));
}

TEST_F(ReplaceFile, ARemovedWorkingDirectoryIsNotFound) {
    fs::create_directory("gone");
    fs::current_path("gone");
    fs::remove(directory() / "gone");
    EXPECT_TRUE(faulted(replaced(NEXT), FileFault::pathNotFound, "No such file or directory"));
    EXPECT_EQ(namesIn(directory()), std::vector<std::string>{});
}

// With no handle to spare the file cannot be opened; with one, it is
// written over, as the file beside it for the rename gets none.
TEST_F(ReplaceFile, NoFreeFileHandleIsTooManyFilesAndOneIsEnough) {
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
            if (lowestFree < 0 || ::setrlimit(RLIMIT_NOFILE, &limit) != 0) return Outcome{.skipped = "no limit"};
            return replaced(NEXT);
        });
        if (spare == 0) {
            EXPECT_TRUE(faulted(outcome, FileFault::tooManyFiles, "Too many open files"));
            expectPreviousWhole(directory());
        } else {
            EXPECT_EQ(outcome.fault, FileFault::none) << outcome.reason;
            EXPECT_EQ(fileBytes(NAME), NEXT);
            EXPECT_EQ(namesIn(directory()), std::vector<std::string>{NAME});
        }
    }
}

// How another program holds the score file.
enum class Hold { RecordLock, Lease };

// Takes the hold on the open score file; true when it holds.
bool takeHold(Hold hold) {
    if (hold == Hold::Lease) {
        ::signal(SIGIO, SIG_IGN);  // the lease-break notice
        const int fd = ::open(NAME, O_RDONLY);
        return fd >= 0 && ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
    }
    const int fd = ::open(NAME, O_RDWR);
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

TEST_F(ReplaceFile, AFileHeldByAnotherProgramIsPermissionDenied) {
    for (Hold hold : {Hold::RecordLock, Hold::Lease}) {
        SCOPED_TRACE(hold == Hold::Lease ? "lease" : "record lock");
        writePrevious();
        LockHolder holder(hold);
        ASSERT_TRUE(holder.locked());
        EXPECT_TRUE(faulted(replaced(NEXT), FileFault::permissionDenied, "Resource temporarily unavailable"));
        expectPreviousWhole(directory());

        holder.release();
        EXPECT_EQ(replaced(NEXT).fault, FileFault::none);
        EXPECT_EQ(fileBytes(NAME), NEXT);
    }
}

// A program running from the file: the system keeps it from being written
// while it runs.
TEST_F(ReplaceFile, AFileAProgramRunsFromIsPermissionDenied) {
    fs::copy_file("/bin/sleep", NAME);
    fs::permissions(NAME, fs::perms::owner_all);
    const std::string program = fs::canonical(NAME).string();
    testing::Child running({"./" + std::string(NAME), "60"});
    const std::string exe = "/proc/" + std::to_string(running.pid()) + "/exe";
    ASSERT_TRUE(testing::waitUntil([&] {
        std::error_code error;
        return fs::read_symlink(exe, error) == program;
    })) << "the program did not start";
    const std::string before = fileBytes(NAME);

    EXPECT_TRUE(faulted(replaced(NEXT), FileFault::permissionDenied, "Text file busy"));
    EXPECT_EQ(fileBytes(NAME), before);
    EXPECT_EQ(namesIn(directory()), std::vector<std::string>{NAME});
}

// A tiny file system of its own, mounted where root allows it.
class ReplaceFileOnASmallDisk : public ReplaceFile {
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
        ReplaceFile::TearDown();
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

// The old file's own room holds the new bytes.
TEST_F(ReplaceFileOnASmallDisk, AFullDiskStillTakesTheNewBytesOverTheOldOnes) {
    if (!mountSmallDisk("size=64k,mode=0700")) GTEST_SKIP() << refusal();
    writePrevious();
    ASSERT_NO_FATAL_FAILURE(fillDisk());
    EXPECT_EQ(replaced(NEXT).fault, FileFault::none);
    EXPECT_EQ(fileBytes(NAME), NEXT);
    EXPECT_EQ(namesIn(disk()), (std::vector<std::string>{NAME, "filler"}));
}

// An empty old file has no room of its own, a missing one none at all.
TEST_F(ReplaceFileOnASmallDisk, AFullDiskWithoutRoomIsDiskFullAndLeavesTheFileAsItWas) {
    if (!mountSmallDisk("size=64k,mode=0700")) GTEST_SKIP() << refusal();
    ASSERT_NO_FATAL_FAILURE(fillDisk());
    EXPECT_TRUE(faulted(replaced(NEXT), FileFault::diskFull, "No space left on device"));
    EXPECT_EQ(namesIn(disk()), std::vector<std::string>{"filler"});

    std::ofstream(NAME).close();
    EXPECT_TRUE(faulted(replaced(NEXT), FileFault::diskFull, "No space left on device"));
    EXPECT_EQ(fileBytes(NAME), "");
    EXPECT_EQ(namesIn(disk()), (std::vector<std::string>{NAME, "filler"}));
}

// No free entry for the file beside it: the old file is written over.
TEST_F(ReplaceFileOnASmallDisk, NoRoomForAnotherEntryStillTakesTheBytes) {
    // Room for the directory and one file.
    if (!mountSmallDisk("nr_inodes=2,mode=0700")) GTEST_SKIP() << refusal();
    writePrevious();
    EXPECT_EQ(replaced(NEXT).fault, FileFault::none);
    EXPECT_EQ(fileBytes(NAME), NEXT);
    EXPECT_EQ(namesIn(disk()), std::vector<std::string>{NAME});
}

TEST_F(ReplaceFileOnASmallDisk, NoRoomForTheFileItselfIsPathFileAccessError) {
    // Room for the directory alone.
    if (!mountSmallDisk("nr_inodes=1,mode=0700")) GTEST_SKIP() << refusal();
    EXPECT_TRUE(faulted(replaced(NEXT), FileFault::pathFileAccess, "No space left on device"));
    EXPECT_EQ(namesIn(disk()), std::vector<std::string>{});
}

}  // namespace
}  // namespace lexumo
