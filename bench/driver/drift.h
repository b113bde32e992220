#pragma once

#include <vector>

namespace lexumo::bench {

// The least-squares line through the lateness figures of ticks 1 to n: how
// much later tick n comes than tick 1 on it (what adds up, without one
// tick's noise), and twice the standard error of that rise (what noise alone
// would give in about 95% of rounds).
struct Drift {
    double rise;
    double noise;
};

Drift driftOf(const std::vector<double>& lateness);

}  // namespace lexumo::bench
