#pragma once

#include <cstdio>
#include <cstdlib>

namespace lexumo::fuzz {

// A broken property aborts, which both libFuzzer and the replay report as a
// failure of the input at hand.
inline void require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

}  // namespace lexumo::fuzz
