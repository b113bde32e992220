#pragma once

#include <source_location>
#include <string>

namespace lexumo {

// Why a file could not be replaced, in the terms the game reports.
enum class FileFault {
    none,
    permissionDenied,  // another program holds the file
    pathFileAccess,    // the file, its name or its folder refuse it
    pathNotFound,      // the folder is gone
    tooManyFiles,      // no file handle to spare
    diskFull,          // no room for the bytes
};

// How replacing a file went.
struct FileOutcome {
    FileFault fault = FileFault::none;
    std::string reason;  // the system's words, empty when it said nothing
    std::source_location where = {};  // the step that failed
};

}  // namespace lexumo
