#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace lexumo::testing {

// A sounding stretch of samples: where it starts and ends, and its pitch
// from its zero crossings.
struct Tone {
    int start;
    int end;
    double hz;
};

// The tones in 16-bit mono samples at `rate`: stretches louder than a
// whisper, apart by more than ten milliseconds of quiet.
inline std::vector<Tone> findTones(const std::vector<std::int16_t>& samples, int rate) {
    std::vector<Tone> found;
    constexpr int LOUD = 1000;
    const int quietGap = rate / 100;
    int lastLoud = -quietGap - 1;
    int crossings = 0;
    auto close = [&] {
        if (!found.empty()) found.back().hz = crossings / 2.0 * rate / (found.back().end - found.back().start);
    };
    for (int i = 0; i < static_cast<int>(samples.size()); ++i) {
        const int s = samples[static_cast<std::size_t>(i)];
        if (std::abs(s) < LOUD) continue;
        if (i - lastLoud > quietGap) {
            close();
            found.push_back({i, i, 0});
            crossings = 0;
        } else if ((s > 0) != (samples[static_cast<std::size_t>(lastLoud)] > 0)) {
            ++crossings;
        }
        found.back().end = i;
        lastLoud = i;
    }
    close();
    return found;
}

}  // namespace lexumo::testing
