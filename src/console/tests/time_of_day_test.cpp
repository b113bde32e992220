/*
 * Checks how a time of day, held as whole hundredths of a second since midnight, becomes clock
 * text and a single-precision number of seconds. The first two tests call the conversions
 * directly. The last two go through the console and the headless platform, whose clocks move on
 * only as the test makes simulated time pass.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "console/console.h"
#include "console/headless.h"
#include "console/testing/rig.h"
#include "console/time_of_day.h"

namespace lexumo {
namespace {

constexpr int at(int hours, int minutes, int seconds, int hundredths) {
    return ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths;
}

TEST(TimeOfDay, ClockTextRoundsToTheNearestSecondWithCarries) {
    struct Case {
        int time;
        const char* text;
    };
    // The pairs at .49 and .50 pin the rounding edge. For 23:59:59.50, (8639950 + 50) / 100 gives
    // 86400, which the day's modulus turns into 0.
    const Case cases[] = {
        {at(0, 0, 0, 0), "00:00:00"},
        {at(0, 0, 0, 49), "00:00:00"},
        {at(0, 0, 0, 50), "00:00:01"},
        {at(9, 5, 7, 12), "09:05:07"},
        {at(12, 34, 56, 79), "12:34:57"},
        {at(10, 0, 59, 50), "10:01:00"},
        {at(10, 59, 59, 49), "10:59:59"},
        {at(10, 59, 59, 50), "11:00:00"},
        {at(23, 59, 59, 49), "23:59:59"},
        {at(23, 59, 59, 50), "00:00:00"},
        {at(23, 59, 59, 99), "00:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(clockText(c.time), c.text) << c.time;
}

TEST(TimeOfDay, SecondsSinceMidnightIsTheNearestSingle) {
    EXPECT_EQ(secondsSinceMidnight(0), 0.0f);
    EXPECT_EQ(secondsSinceMidnight(at(0, 0, 1, 50)), 1.5f);
    EXPECT_EQ(secondsSinceMidnight(at(10, 0, 0, 0)), 36000.0f);
    // 45296.79 lies between two singles 1/256 apart; the nearer is .7890625.
    EXPECT_EQ(secondsSinceMidnight(at(12, 34, 56, 79)), 45296.7890625f);
    // The day's last hundredth, 8639999, is below 2^24, so it converts to float exactly and only
    // the division rounds.
    EXPECT_EQ(secondsSinceMidnight(HUNDREDTHS_PER_DAY - 1), 86399.99f);
}

TEST(TimeOfDay, ConsoleReadsThePlatformClock) {
    testing::Rig rig(testing::StartOfDay{at(10, 59, 59, 0)});
    EXPECT_EQ(rig.console.clockText(), "10:59:59");
    // The key half a second ahead gives idle() a moment to wait for: 10:59:59.50 rounds up as
    // text, yet stays 39599.5 as a number.
    rig.platform.typeAt(std::chrono::milliseconds(500), "x");
    rig.console.idle();
    EXPECT_EQ(rig.console.clockText(), "11:00:00");
    EXPECT_EQ(rig.console.secondsSinceMidnight(), 39599.5f);
}

TEST(TimeOfDay, HeadlessClockWrapsAtMidnight) {
    HeadlessPlatform platform(at(23, 59, 59, 0));
    EXPECT_EQ(platform.hundredthsSinceMidnight(), at(23, 59, 59, 0));
    std::vector<std::string> keys;
    const Screen screen;
    // 1009 ms is 100 whole hundredths, the rest dropped, which lands exactly on midnight. Both
    // waits' deadlines count from Instant{}, so the second adds just 10 ms.
    platform.wait(View{screen, 1, 1, false}, Instant{} + std::chrono::milliseconds(1009), keys);
    EXPECT_EQ(platform.hundredthsSinceMidnight(), at(0, 0, 0, 0));
    platform.wait(View{screen, 1, 1, false}, Instant{} + std::chrono::milliseconds(1019), keys);
    EXPECT_EQ(platform.hundredthsSinceMidnight(), at(0, 0, 0, 1));
}

}  // namespace
}  // namespace lexumo
