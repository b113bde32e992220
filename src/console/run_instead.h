#pragma once

#include <filesystem>

namespace lexumo {

// Replaces this program by `program` with the arguments `argv` and this
// environment, in the same process; returns only when it cannot be run.
void runInstead(const std::filesystem::path& program, char* const* argv);

}  // namespace lexumo
