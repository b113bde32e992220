#include "players/score_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <source_location>
#include <string>

#include "console/number_text.h"

namespace lexumo {
namespace {

constexpr const char* PERMISSION_DENIED = "Permission denied";
constexpr const char* PATH_FILE_ACCESS_ERROR = "Path/File access error";
constexpr const char* PATH_NOT_FOUND = "Path not found";
constexpr const char* TOO_MANY_FILES = "Too many files";
constexpr const char* DISK_FULL = "Disk full";

// Tries at a name that another program keeps taking away or taking first.
constexpr int NAME_ATTEMPTS = 16;

// A step that failed: the message the players read and where it failed.
struct Failure {
    const char* message;
    std::source_location where;
};

Failure failed(const char* message, std::source_location where = std::source_location::current()) {
    return Failure{message, where};
}

// What a refused open or create means to the players.
const char* openMessage(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
        return TOO_MANY_FILES;
    case EAGAIN:   // another program's lease on the file
    case ETXTBSY:  // another program runs from it
        return PERMISSION_DENIED;
    default:  // EISDIR, EACCES, EPERM, EROFS, ENOSPC for the entry, ...
        return PATH_FILE_ACCESS_ERROR;
    }
}

// What a refused write or flush means to the players.
const char* writeMessage(int error) {
    return error == ENOSPC || error == EDQUOT ? DISK_FULL : PATH_FILE_ACCESS_ERROR;
}

// Closes the descriptor it holds when it goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }

    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// One rewrite of the score file: the directory, LEXUMO91.DAT as found (and
// locked), and the new standings under a name of their own until renamed.
struct Replacement {
    FileDescriptor directory;
    FileDescriptor current;
    struct stat currentStatus {};
    bool createdCurrent = false;  // it did not exist: ours to take away again
    FileDescriptor fresh;
    std::string freshName;  // empty once renamed into place
};

// A write lock over the whole file, refused at once when another program
// holds one. POSIX record locks (fcntl), the kind lockf and most programs
// use; the program opens each file once, so no other close drops them.
bool lockWhole(int fd) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return ::fcntl(fd, F_SETLK, &whole) == 0;
}

// True when SCORE_FILE_NAME still names the file open on `fd`.
bool stillNamed(int directory, const struct stat& opened) {
    struct stat named {};
    return ::fstatat(directory, SCORE_FILE_NAME, &named, 0) == 0 && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

// Opens LEXUMO91.DAT for writing without cutting it (creating it when
// missing) and locks it. This is where a file that may not be written, a
// directory of that name or another program's lock refuse the rewrite.
std::optional<Failure> openAndLockCurrent(Replacement& r) {
    const int dir = r.directory.get();
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        r.createdCurrent = false;
        int fd = ::openat(dir, SCORE_FILE_NAME, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            fd = ::openat(dir, SCORE_FILE_NAME,
                          O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
            if (fd < 0 && errno == EEXIST) {
                continue;
            }
            r.createdCurrent = fd >= 0;
        }
        if (fd < 0) {
            return failed(openMessage(errno));
        }
        r.current.reset(fd);
        if (::fstat(fd, &r.currentStatus) != 0 || !S_ISREG(r.currentStatus.st_mode)) {
            return failed(PATH_FILE_ACCESS_ERROR);
        }
        if (!lockWhole(fd)) {
            return failed(PERMISSION_DENIED);
        }
        // Another writer may have renamed its file into place between our
        // open and our lock: the lock then guards nothing, so start again.
        if (stillNamed(dir, r.currentStatus)) {
            return std::nullopt;
        }
    }
    return failed(PATH_FILE_ACCESS_ERROR);
}

// Creates the file that will take LEXUMO91.DAT's place, in the same
// directory so the rename stays on one file system.
std::optional<Failure> createFresh(Replacement& r) {
    const std::string stem = std::string(SCORE_FILE_NAME) + "." + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        const std::string name = stem + std::to_string(attempt) + ".tmp";
        const int fd = ::openat(r.directory.get(), name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) {
            continue;
        }
        if (fd < 0) {
            return failed(openMessage(errno));
        }
        r.fresh.reset(fd);
        r.freshName = name;
        return std::nullopt;
    }
    return failed(PATH_FILE_ACCESS_ERROR);
}

// Writes every byte, taking up where a short or interrupted write stopped.
bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The whole rewrite. The name LEXUMO91.DAT is locked throughout: first on
// the file found, then on the new one, which is locked before it is renamed
// into place, so a program that opens the name at any moment meets our lock.
std::optional<Failure> replaceScoreFile(Replacement& r, const std::string& bytes) {
    r.directory.reset(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (r.directory.get() < 0) {
        return failed(openMessage(errno));
    }
    if (auto failure = openAndLockCurrent(r)) {
        return failure;
    }
    if (auto failure = createFresh(r)) {
        return failure;
    }
    const int fresh = r.fresh.get();
    if (!lockWhole(fresh)) {
        return failed(PERMISSION_DENIED);
    }
    // An existing file keeps its permissions, as it would if written over.
    if (!r.createdCurrent && ::fchmod(fresh, r.currentStatus.st_mode & 0777) != 0) {
        return failed(PATH_FILE_ACCESS_ERROR);
    }
    if (!writeAll(fresh, bytes) || ::fsync(fresh) != 0) {
        return failed(writeMessage(errno));
    }
    if (::renameat(r.directory.get(), r.freshName.c_str(), r.directory.get(), SCORE_FILE_NAME) != 0) {
        return failed(openMessage(errno));
    }
    r.freshName.clear();
    r.createdCurrent = false;
    // Some file systems cannot flush a directory; the rename stands anyway.
    if (::fsync(r.directory.get()) != 0 && errno != EINVAL) {
        return failed(writeMessage(errno));
    }
    return std::nullopt;
}

// Takes away what a failed rewrite made, so LEXUMO91.DAT is as it was.
void discard(const Replacement& r) {
    if (!r.freshName.empty()) {
        ::unlinkat(r.directory.get(), r.freshName.c_str(), 0);
    }
    if (r.createdCurrent && stillNamed(r.directory.get(), r.currentStatus)) {
        ::unlinkat(r.directory.get(), SCORE_FILE_NAME, 0);
    }
}

}  // namespace

std::string scoreFileText(const PlayerRoster& roster) {
    std::string text;
    for (int i = 1; i <= roster.count; ++i) {
        const Player& player = roster.slot(i);
        std::string total = numberText(player.total);
        if (total.front() == ' ') {
            total.erase(0, 1);
        }
        text += '"' + player.initials + "\"," + total + "\r\n";
    }
    return text;
}

// Nothing here waits, so a signal never cuts the rewrite short: the console
// acts on it at its next wait, once the file is whole.
void writeScoreFile(Console& console, const PlayerRoster& roster) {
    std::optional<Failure> failure;
    {
        Replacement r;
        failure = replaceScoreFile(r, scoreFileText(roster));
        if (failure) {
            discard(r);
        }
    }
    if (failure) {
        console.reportFatalError(failure->message, failure->where);
    }
}

}  // namespace lexumo
