#include "random.h"

#include <cstdint>
#include <cstring>

namespace lexumo {

namespace {

constexpr std::uint32_t STATE_MASK = 0xFFFFFF;  // the state is 24 bits
constexpr double STATE_SPAN = 16777216.0;        // 2^24

}  // namespace

// The seed's upper 32 bits fold into the middle 16 bits of the state; the low
// byte carries over from before.
void Generator::seedRandom(double v) {
    std::uint64_t pattern = 0;
    std::memcpy(&pattern, &v, sizeof pattern);
    const auto high = static_cast<std::uint32_t>(pattern >> 32);
    const std::uint32_t folded = (high & 0xFFFF) ^ (high >> 16);
    x_ = (folded << 8) | (x_ & 0xFF);
}

float Generator::nextRandom() {
    x_ = (x_ * RANDOM_MULTIPLIER + RANDOM_INCREMENT) & STATE_MASK;
    return static_cast<float>(x_ / STATE_SPAN);
}

}  // namespace lexumo
