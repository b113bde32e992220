#pragma once

#include <chrono>
#include <functional>

namespace lexumo::testing {

using Milliseconds = std::chrono::milliseconds;

// Checks `done` every `interval` until it holds or `limit` has passed;
// says whether it held. The one way the tests wait for a program.
bool waitUntil(const std::function<bool()>& done, Milliseconds limit = std::chrono::seconds(10),
               Milliseconds interval = Milliseconds(10));

}  // namespace lexumo::testing
