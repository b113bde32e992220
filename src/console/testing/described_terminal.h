#pragma once

#include <string>

#include "console/testing/command.h"
#include "console/testing/scratch_directory.h"

namespace lexumo::testing {

// A terminal type of the tests' own, described by `capabilities` in
// terminfo source form ("use=tmux-256color, xenl@," takes a known type and
// leaves a capability out), compiled into a terminfo folder of its own for
// TERMINFO to name.
class DescribedTerminal {
public:
    DescribedTerminal(const std::string& name, const std::string& capabilities);

    // Why it could not be made, or "".
    std::string problem() const;
    std::string folder() const { return folder_.path().string(); }

private:
    ScratchDirectory folder_;
    CommandResult compiled_;
};

}  // namespace lexumo::testing
