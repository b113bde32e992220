#pragma once

#include <cstdint>

namespace lexumo {

constexpr std::uint32_t RANDOM_START = 327680;        // 0x50000
constexpr std::uint32_t RANDOM_MULTIPLIER = 16598013; // 0xFD43FD
constexpr std::uint32_t RANDOM_INCREMENT = 12820163;  // 0xC39EC3

// Where the game's random numbers come from. The generator below is the only
// one the game uses; tests put scripted sources in its place.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // The next value in [0, 1).
    virtual float nextRandom() = 0;
};

// The 24-bit linear congruential generator behind every roll.
class Generator final : public RandomSource {
public:
    void seedRandom(double v);
    float nextRandom() override;
    std::uint32_t state() const { return x_; }

private:
    std::uint32_t x_ = RANDOM_START;
};

}  // namespace lexumo
