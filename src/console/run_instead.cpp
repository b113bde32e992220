/*
 * Replaces the process through execv, which searches no PATH directories.
 */
#include "run_instead.h"

#include <unistd.h>

namespace lexumo {

void runInstead(const std::filesystem::path& program, char* const* argv) {
    ::execv(program.c_str(), argv);
}

}  // namespace lexumo
