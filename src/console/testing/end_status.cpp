/*
 * Runs a step and turns a ProgramEnd it throws into a status; other exceptions pass through.
 */
#include "console/testing/end_status.h"

#include "console/program_end.h"

namespace lexumo::testing {

std::optional<int> endStatus(const std::function<void()>& step) {
    try {
        step();
    } catch (const ProgramEnd& end) {
        return end.status;
    }
    return std::nullopt;
}

}  // namespace lexumo::testing
