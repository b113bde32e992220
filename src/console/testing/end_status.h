#pragma once

#include <functional>
#include <optional>

namespace lexumo::testing {

// The status the program ends with (ProgramEnd) while `step` runs; nothing
// when the step returns.
std::optional<int> endStatus(const std::function<void()>& step);

}  // namespace lexumo::testing
