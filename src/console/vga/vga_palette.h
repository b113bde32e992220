#pragma once

#include <array>
#include <cstdint>

namespace lexumo {

struct Rgb {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
    bool operator==(const Rgb&) const = default;
};

// A 6-bit DAC level, 0-63, as an 8-bit one: 21 gives 0x55, 42 0xAA, 63 0xFF.
constexpr std::uint8_t dacLevel(int level) {
    return static_cast<std::uint8_t>(level * 255 / 63);
}

constexpr Rgb dacColour(int r, int g, int b) {
    return {dacLevel(r), dacLevel(g), dacLevel(b)};
}

// The sixteen text colours as the VGA's DAC holds them; brown (6) has its
// green halved.
constexpr std::array<Rgb, 16> VGA_PALETTE{
    dacColour(0, 0, 0),    dacColour(0, 0, 42),   dacColour(0, 42, 0),   dacColour(0, 42, 42),
    dacColour(42, 0, 0),   dacColour(42, 0, 42),  dacColour(42, 21, 0),  dacColour(42, 42, 42),
    dacColour(21, 21, 21), dacColour(21, 21, 63), dacColour(21, 63, 21), dacColour(21, 63, 63),
    dacColour(63, 21, 21), dacColour(63, 21, 63), dacColour(63, 63, 21), dacColour(63, 63, 63),
};

}  // namespace lexumo
