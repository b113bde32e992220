#include <gtest/gtest.h>

#include <cstdint>

#include "console/console.h"
#include "console/random.h"
#include "console/testing/rig.h"

namespace lexumo {
namespace {

constexpr double SPAN = 16777216.0;

TEST(Random, FirstValuesFromTheStartState) {
    Generator generator;
    EXPECT_EQ(generator.state(), RANDOM_START);
    // (327680 x 16598013 + 12820163) mod 2^24: only the multiplier's low byte
    // meets the start state's 5 x 2^16, giving F10000 + C39EC3.
    const std::uint32_t expected[] = {0xB49EC3, 8949370, 9722709, 4858052, 5065847};
    for (std::uint32_t x : expected) {
        EXPECT_EQ(generator.nextRandom(), static_cast<float>(x / SPAN));
        EXPECT_EQ(generator.state(), x);
    }
}

TEST(Random, SeedZeroFromTheStartGivesTheIncrementFirst) {
    Generator generator;
    generator.seedRandom(0.0);
    EXPECT_EQ(generator.state(), 0u);
    EXPECT_EQ(generator.nextRandom(), 12820163.0f / 16777216.0f);
    EXPECT_EQ(generator.nextRandom(), static_cast<float>(6000250 / SPAN));
}

TEST(Random, ValuesAreExactAndStayBelowOne) {
    Generator generator;
    for (int i = 0; i < 1000; ++i) {
        const float value = generator.nextRandom();
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
        ASSERT_EQ(static_cast<double>(value) * SPAN, static_cast<double>(generator.state()));
    }
    EXPECT_EQ(generator.state(), 7849384u);
}

// The seed's high word 0xHHHHLLLL gives the state's middle bits LLLL ^ HHHH.
TEST(Random, SeedFoldsTheHighWordAndKeepsTheLowByte) {
    struct Case {
        double seed;
        std::uint32_t fromStart;       // state 0x050000
        std::uint32_t afterOneDraw;    // state 0xB49EC3
    };
    const Case cases[] = {
        {1.0, 0x3FF000, 0x3FF0C3},      // 3FF00000 00000000
        {-2.5, 0xC00400, 0xC004C3},     // C0040000 00000000
        {36000.0, 0xD4E100, 0xD4E1C3},  // 40E19400 00000000
        {0.1, 0xA62000, 0xA620C3},      // 3FB99999 9999999A: the low word plays no part
        {static_cast<double>(45296.79f), 0x5EFF00, 0x5EFFC3},  // 40E61E19 40000000
    };
    for (const Case& c : cases) {
        Generator fresh;
        fresh.seedRandom(c.seed);
        EXPECT_EQ(fresh.state(), c.fromStart) << c.seed;
        Generator drawn;
        drawn.nextRandom();
        drawn.seedRandom(c.seed);
        EXPECT_EQ(drawn.state(), c.afterOneDraw) << c.seed;
    }
}

TEST(Random, ConsoleSeedsWithTheTimeOfDayAsSinglePrecision) {
    testing::Rig rig(testing::StartOfDay{(12 * 3600 + 34 * 60 + 56) * 100 + 79});
    rig.console.seedRandom(rig.console.secondsSinceMidnight());
    EXPECT_EQ(rig.console.generator().state(), 0x5EFF00u);
}

// A scripted source in place of the generator: the game's draws come from it
// and the generator itself stays untouched.
TEST(Random, ConsoleDrawsFromTheSourceInUse) {
    struct Half : RandomSource {
        float nextRandom() override { return 0.5f; }
    } half;
    testing::Rig rig;
    rig.console.useRandom(half);
    EXPECT_EQ(rig.console.nextRandom(), 0.5f);
    EXPECT_EQ(rig.console.generator().state(), RANDOM_START);
}

}  // namespace
}  // namespace lexumo
