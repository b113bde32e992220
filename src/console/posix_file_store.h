#pragma once

#include <string>
#include <string_view>

#include "file_store.h"

namespace lexumo {

// Replaces the contents of the file `name` in the working directory with
// `bytes`, whole or not at all, on the machine's own file system; what every
// platform does unless it keeps its files elsewhere. A fresh file renamed
// into place where that changes nothing else; the file itself written over
// where a rename would need rights or room the file does not, or would
// change what its other names or its owner see. A symbolic link of that
// name takes the bytes to the file it leads to. The file is locked
// throughout; a file left by a run killed in the middle goes.
FileOutcome replacePosixFile(const std::string& name, std::string_view bytes);

}  // namespace lexumo
