#pragma once

#include <string>
#include <vector>

namespace lexumo::testing {

struct CommandResult {
    int status;  // the exit status, or 128 + signal
    std::string output;
    std::string errors;
};

// Runs `argv` (found on PATH) with standard input closed, its output and
// errors captured, and waits for it.
CommandResult runCommand(const std::vector<std::string>& argv);

}  // namespace lexumo::testing
