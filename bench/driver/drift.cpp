/*
 * Fits a least-squares line to lateness against tick number in three passes: the means, the slope
 * about them, then the scatter left around the line.
 */
#include "drift.h"

#include <cmath>

namespace lexumo::bench {

Drift driftOf(const std::vector<double>& lateness) {
    const double n = static_cast<double>(lateness.size());
    double meanK = 0, meanL = 0;
    for (std::size_t i = 0; i < lateness.size(); ++i) {
        meanK += static_cast<double>(i + 1) / n;
        meanL += lateness[i] / n;
    }
    double sumKK = 0, sumKL = 0;
    for (std::size_t i = 0; i < lateness.size(); ++i) {
        const double k = static_cast<double>(i + 1) - meanK;
        sumKK += k * k;
        sumKL += k * (lateness[i] - meanL);
    }
    const double slope = sumKL / sumKK;
    double residuals = 0;
    for (std::size_t i = 0; i < lateness.size(); ++i) {
        const double fitted = meanL + slope * (static_cast<double>(i + 1) - meanK);
        residuals += (lateness[i] - fitted) * (lateness[i] - fitted);
    }
    // The line uses up two degrees of freedom, so at least three figures are needed.
    const double slopeError = std::sqrt(residuals / (n - 2) / sumKK);
    // Tick 1 to tick n is n - 1 steps: lateness 1, 2, 3 gives slope 1, rise 2 and noise 0.
    return {slope * (n - 1), 2 * slopeError * (n - 1)};
}

}  // namespace lexumo::bench
