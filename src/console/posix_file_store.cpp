#include "posix_file_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "platform.h"

namespace lexumo {
namespace {

// Tries at a name that another program keeps taking away or taking first.
constexpr int NAME_ATTEMPTS = 16;

// Symbolic links followed before the name counts as a loop, as the system
// itself counts them.
constexpr int MAX_LINKS = 40;

constexpr std::string_view TEMPORARY_SUFFIX = ".tmp";

// A step that failed: the fault, what the system said (0 when it said
// nothing), else the reason in the system's manner, and where it failed.
struct Failure {
    FileFault fault;
    int error;
    std::source_location where;
    const char* reason = nullptr;
};

Failure failed(FileFault fault, int error, std::source_location where = std::source_location::current()) {
    return Failure{fault, error, where};
}

// The system refuses nothing for a device or a pipe of that name; only a
// file that is one may be replaced.
Failure notAFile(std::source_location where = std::source_location::current()) {
    return Failure{FileFault::pathFileAccess, 0, where, "Not a regular file"};
}

// What a refused open or create means.
FileFault openFault(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FileFault::pathNotFound;
    case EMFILE:
    case ENFILE:
        return FileFault::tooManyFiles;
    case EAGAIN:   // another program's lease on the file
    case ETXTBSY:  // another program runs from it
        return FileFault::permissionDenied;
    default:  // EISDIR, EACCES, EPERM, EROFS, ENOSPC for the entry, ELOOP, ...
        return FileFault::pathFileAccess;
    }
}

bool noRoom(int error) {
    return error == ENOSPC || error == EDQUOT;
}

// What a refused write or flush means.
FileFault writeFault(int error) {
    return noRoom(error) ? FileFault::diskFull : FileFault::pathFileAccess;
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

// Where the bytes go: a name in a folder. The name asked for in the working
// directory, or the file a symbolic link of that name leads to, in its own
// folder.
struct Location {
    FileDescriptor folder;  // none: the working directory
    std::string name;

    int directory() const { return folder.get() >= 0 ? folder.get() : AT_FDCWD; }
};

// One replacement: where it goes, the file found there (and locked), and
// the new bytes under a name of their own until renamed.
struct Replacement {
    Location location;
    FileDescriptor current;
    struct stat currentStatus {};
    bool createdCurrent = false;  // it did not exist: ours to take away again
    FileDescriptor fresh;
    std::string freshName;  // empty once renamed into place or given up
};

// Follows `location.name` while it is a symbolic link, so the bytes
// replace the file it leads to; a link to nothing leads to the file to be
// created.
std::optional<Failure> followLinks(Location& location) {
    for (int hops = 0; hops < MAX_LINKS; ++hops) {
        struct stat status {};
        if (::fstatat(location.directory(), location.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(status.st_mode)) {
            return std::nullopt;  // what is (or is not) there, the open finds out
        }
        char target[PATH_MAX];
        const ssize_t length = ::readlinkat(location.directory(), location.name.c_str(), target, sizeof target);
        if (length < 0 || length == static_cast<ssize_t>(sizeof target)) {
            return failed(FileFault::pathFileAccess, length < 0 ? errno : ENAMETOOLONG);
        }
        std::string path(target, static_cast<std::size_t>(length));
        while (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        }
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos) {
            location.name = path;
            continue;
        }
        const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
        const int fd = ::openat(location.directory(), folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return failed(openFault(errno), errno);
        }
        location.folder.reset(fd);
        location.name = slash + 1 < path.size() ? path.substr(slash + 1) : ".";
    }
    return failed(FileFault::pathFileAccess, ELOOP);
}

// A write lock over the whole file, refused at once when another program
// holds one. POSIX record locks (fcntl), the kind lockf and most programs
// use; the program opens each file once, so no other close drops them.
bool lockWhole(int fd) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return ::fcntl(fd, F_SETLK, &whole) == 0;
}

// True when the location's name still names the file `opened`.
bool stillNamed(const Location& location, const struct stat& opened) {
    struct stat named {};
    return ::fstatat(location.directory(), location.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// Opens the file for writing without cutting it (creating it when
// missing) and locks it. This is where a file that may not be written, a
// directory of that name or another program's lock refuse the replacement.
std::optional<Failure> openAndLockCurrent(Replacement& r) {
    const Location& where = r.location;
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        r.createdCurrent = false;
        constexpr int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;
        int fd = ::openat(where.directory(), where.name.c_str(), flags);
        if (fd < 0 && errno == ENOENT) {
            fd = ::openat(where.directory(), where.name.c_str(), flags | O_CREAT | O_EXCL, 0666);
            if (fd < 0 && errno == EEXIST) {
                continue;
            }
            r.createdCurrent = fd >= 0;
        }
        if (fd < 0) {
            return failed(openFault(errno), errno);
        }
        r.current.reset(fd);
        if (::fstat(fd, &r.currentStatus) != 0) {
            return failed(FileFault::pathFileAccess, errno);
        }
        if (!S_ISREG(r.currentStatus.st_mode)) {
            return notAFile();
        }
        if (!lockWhole(fd)) {
            return failed(FileFault::permissionDenied, errno);
        }
        // Another writer may have renamed its file into place between our
        // open and our lock: the lock then guards nothing, so start again.
        if (stillNamed(where, r.currentStatus)) {
            return std::nullopt;
        }
    }
    return failed(FileFault::pathFileAccess, 0);
}

// The stem of the temporary names of the process `pid`: "NAME.PID.".
std::string temporaryStem(const std::string& name, pid_t pid) {
    return name + "." + std::to_string(pid) + ".";
}

// The process whose temporary file `entry` is ("NAME.PID.N.tmp"), or 0.
pid_t temporaryOwner(std::string_view entry, const std::string& name) {
    if (!entry.starts_with(name + ".") || !entry.ends_with(TEMPORARY_SUFFIX)) {
        return 0;
    }
    entry.remove_prefix(name.size() + 1);
    entry.remove_suffix(TEMPORARY_SUFFIX.size());
    const std::size_t dot = entry.find('.');
    const std::string_view pid = entry.substr(0, dot);
    const std::string_view count = dot == std::string_view::npos ? std::string_view{} : entry.substr(dot + 1);
    const auto digits = [](std::string_view text) {
        return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!digits(pid) || !digits(count)) {
        return 0;
    }
    const long owner = std::strtol(std::string(pid).c_str(), nullptr, 10);
    return owner > 0 && owner <= std::numeric_limits<pid_t>::max() ? static_cast<pid_t>(owner) : 0;
}

// Takes away temporary files of runs that were killed in the middle of a
// rewrite: their process is gone and nobody holds their lock. Whatever
// stands in the way of that only leaves them where they are.
void removeLeftovers(const Location& where) {
    const int listing = ::openat(where.directory(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) {
        return;
    }
    DIR* folder = ::fdopendir(listing);
    if (folder == nullptr) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(folder)) {
        const pid_t owner = temporaryOwner(entry->d_name, where.name);
        if (owner == 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) {
            continue;
        }
        FileDescriptor leftover;
        leftover.reset(::openat(where.directory(), entry->d_name,
                                O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
        struct stat status {};
        if (leftover.get() >= 0 && ::fstat(leftover.get(), &status) == 0 && S_ISREG(status.st_mode) &&
            lockWhole(leftover.get())) {
            ::unlinkat(where.directory(), entry->d_name, 0);
        }
    }
    ::closedir(folder);
}

// What keeps the file beside the old one from being made: no right to
// add a name to the folder, no room, no handle. Writing over the old file
// still works then.
bool cannotMakeFresh(int error) {
    return error == EACCES || error == EPERM || error == EROFS || noRoom(error) || error == EMFILE ||
           error == ENFILE;
}

// The outcome of trying the rewrite by renaming a fresh file into place.
enum class Renamed { Done, WriteInPlace };

// Takes away the fresh file, when the rewrite goes on in place instead.
void giveUpFresh(Replacement& r) {
    ::unlinkat(r.location.directory(), r.freshName.c_str(), 0);
    r.fresh.reset();
    r.freshName.clear();
}

// Creates the file that will take the old one's place, in the same
// folder so the rename stays on one file system. No file made is no
// failure: the rewrite can go on in place.
std::optional<Failure> createFresh(Replacement& r) {
    const std::string stem = temporaryStem(r.location.name, ::getpid());
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        const std::string name = stem + std::to_string(attempt) + std::string(TEMPORARY_SUFFIX);
        const int fd = ::openat(r.location.directory(), name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) {
            continue;
        }
        if (fd < 0) {
            return cannotMakeFresh(errno) ? std::nullopt : std::optional(failed(openFault(errno), errno));
        }
        r.fresh.reset(fd);
        r.freshName = name;
        return std::nullopt;
    }
    return failed(FileFault::pathFileAccess, EEXIST);
}

// Writes every byte from the start of the file on, taking up where a short
// or interrupted write stopped; false with errno set when the system
// refuses.
bool writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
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

// True when a reservation of room failed for good, not merely because the
// file system takes none (EOPNOTSUPP, EINVAL).
bool reservationRefused(int error) {
    return error != 0 && error != EOPNOTSUPP && error != EINVAL;
}

// Room for the bytes, the bytes and the flush of the fresh file: 0, or
// what the system said.
int fillFresh(int fresh, std::string_view bytes) {
    if (const int room = ::posix_fallocate(fresh, 0, static_cast<off_t>(bytes.size())); reservationRefused(room)) {
        return room;
    }
    return writeAll(fresh, bytes) && ::fsync(fresh) == 0 ? 0 : errno;
}

// Gives the fresh file the old one's owner, group and mode, as writing
// over the old file would keep them. False when the system does not let
// this program give the file away: a rename would then change what the
// owner sees.
bool takesOverOwnerAndMode(const Replacement& r) {
    const int fresh = r.fresh.get();
    struct stat made {};
    if (::fstat(fresh, &made) != 0) {
        return false;
    }
    const struct stat& old = r.currentStatus;
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) && ::fchown(fresh, old.st_uid, old.st_gid) != 0) {
        return false;
    }
    return ::fchmod(fresh, old.st_mode & 07777) == 0;
}

// The rewrite through a fresh file renamed over the old one, so the file
// on disk holds either the old bytes or the new ones at every moment.
// Where that cannot be done without changing what others see, or without
// room or rights the old file does not need, it says so before the old
// file is touched.
std::optional<Failure> replaceByRename(Replacement& r, std::string_view bytes, Renamed& outcome) {
    outcome = Renamed::WriteInPlace;
    if (r.currentStatus.st_nlink > 1) {
        return std::nullopt;  // the other names would keep the old bytes
    }
    if (auto failure = createFresh(r); failure || r.freshName.empty()) {
        return failure;
    }
    const int fresh = r.fresh.get();
    if (!lockWhole(fresh)) {
        return failed(FileFault::permissionDenied, errno);
    }
    if (!r.createdCurrent && !takesOverOwnerAndMode(r)) {
        giveUpFresh(r);
        return std::nullopt;
    }
    const int error = fillFresh(fresh, bytes);
    if (noRoom(error)) {
        giveUpFresh(r);
        return std::nullopt;  // the old file's own room may still hold them
    }
    if (error != 0) {
        return failed(writeFault(error), error);
    }
    const int folder = r.location.directory();
    if (::renameat(folder, r.freshName.c_str(), folder, r.location.name.c_str()) != 0) {
        return failed(openFault(errno), errno);
    }
    r.freshName.clear();
    r.createdCurrent = false;
    outcome = Renamed::Done;
    r.fresh.reset();
    r.current.reset();
    // Some file systems cannot flush a folder; the rename stands anyway.
    FileDescriptor flushed;
    flushed.reset(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (flushed.get() >= 0 && ::fsync(flushed.get()) != 0 && errno != EINVAL) {
        return failed(writeFault(errno), errno);
    }
    return std::nullopt;
}

// The rewrite over the old file itself, made as safe as it can be: room
// for the new length is taken before the first old byte is written over,
// so a full disk leaves the old bytes whole; then the bytes, the cut
// to their length and the flush.
std::optional<Failure> writeInPlace(Replacement& r, std::string_view bytes) {
    const int fd = r.current.get();
    const auto length = static_cast<off_t>(bytes.size());
    if (const int room = ::posix_fallocate(fd, 0, length); room != 0) {
        // A failed reservation may have lengthened the file; the old
        // bytes end where they ended.
        if (::ftruncate(fd, r.currentStatus.st_size) != 0) {
            return failed(writeFault(errno), errno);
        }
        if (reservationRefused(room)) {
            return failed(writeFault(room), room);
        }
    }
    if (!writeAll(fd, bytes) || ::ftruncate(fd, length) != 0 || ::fsync(fd) != 0) {
        return failed(writeFault(errno), errno);
    }
    return std::nullopt;
}

// The whole replacement. The file is locked throughout: first the file
// found, then the fresh one, which is locked before it is renamed into
// place, so a program that opens the name at any moment meets our lock.
std::optional<Failure> replace(Replacement& r, std::string_view bytes) {
    if (auto failure = followLinks(r.location)) {
        return failure;
    }
    if (auto failure = openAndLockCurrent(r)) {
        return failure;
    }
    removeLeftovers(r.location);
    Renamed outcome = Renamed::WriteInPlace;
    if (auto failure = replaceByRename(r, bytes, outcome)) {
        return failure;
    }
    return outcome == Renamed::Done ? std::nullopt : writeInPlace(r, bytes);
}

// Takes away what a failed replacement made, so the file is as it was.
void discard(Replacement& r) {
    if (!r.freshName.empty()) {
        giveUpFresh(r);
    }
    if (r.createdCurrent && stillNamed(r.location, r.currentStatus)) {
        ::unlinkat(r.location.directory(), r.location.name.c_str(), 0);
    }
}

}  // namespace

// Nothing here waits, so a signal never cuts the replacement short: the
// console acts on it at its next wait, once the file is whole.
FileOutcome replacePosixFile(const std::string& name, std::string_view bytes) {
    std::optional<Failure> failure;
    {
        Replacement r;
        r.location.name = name;
        failure = replace(r, bytes);
        if (failure) {
            discard(r);
        }
    }
    if (!failure) {
        return {};
    }
    const char* reason = failure->error != 0 ? std::strerror(failure->error) : failure->reason;
    return {failure->fault, reason == nullptr ? std::string{} : reason, failure->where};
}

FileOutcome Platform::replaceFile(const std::string& name, std::string_view bytes) {
    return replacePosixFile(name, bytes);
}

}  // namespace lexumo
