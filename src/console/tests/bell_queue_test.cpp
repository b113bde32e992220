#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "console/bell_queue.h"

namespace lexumo {
namespace {

using namespace std::chrono_literals;

const Instant START = Instant{} + 10s;

TEST(BellQueue, SpacesBellsRungInARow) {
    BellQueue bells;
    EXPECT_FALSE(bells.takeDue(START));
    EXPECT_FALSE(bells.nextDue());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(bells.add(START));
    EXPECT_TRUE(bells.takeDue(START));
    EXPECT_FALSE(bells.takeDue(START));
    EXPECT_EQ(bells.nextDue(), START + BELL_SPACING);
    EXPECT_FALSE(bells.takeDue(START + BELL_SPACING - 1ms));
    EXPECT_TRUE(bells.takeDue(START + BELL_SPACING));
    // A late wake-up rings one bell and spaces the next from it.
    EXPECT_TRUE(bells.takeDue(START + 5s));
    EXPECT_FALSE(bells.takeDue(START + 5s));
    EXPECT_FALSE(bells.nextDue());
}

TEST(BellQueue, RingsAtOnceAfterAQuietSpell) {
    BellQueue bells;
    bells.add(START);
    EXPECT_TRUE(bells.takeDue(START));
    bells.add(START + 3s);
    EXPECT_EQ(bells.nextDue(), START + 3s);
}

// Bells asked for in a burst at START, then one more: how many are kept,
// by a front end that rings each itself and by a sound device alike.
TEST(BellQueue, KeepsAtMostFivePendingTheOneSoundingIncluded) {
    struct Case {
        const char* what;
        int burst;
        std::optional<Duration> laterAt;  // the one more, after START
        int kept;                         // of all those asked for
    };
    const Case cases[] = {
        {"time's up", 5, {}, 5},
        {"a flood", 300, {}, 5},
        {"one more while the first sounds", 5, BELL_SPACING / 2, 5},
        {"one more once the first has sounded", 5, BELL_SPACING, 6},
        {"a flood, then one more once all have sounded", 300, 5 * BELL_SPACING, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool device : {false, true}) {
            BellQueue bells;
            const auto ask = [&](Instant at) { return device ? bells.handOver(at) : bells.add(at); };
            int kept = 0;
            for (int i = 0; i < c.burst; ++i) kept += ask(START);
            if (c.laterAt) {
                for (Instant at = START; !device && at < START + *c.laterAt; at += 1ms) bells.takeDue(at);
                kept += ask(START + *c.laterAt);
            }
            EXPECT_EQ(kept, c.kept) << (device ? "handed over" : "rung");
        }
    }
}

TEST(BellQueue, SpacesBellsByTheDevicesPace) {
    BellQueue bells(500ms);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(bells.handOver(START));
    EXPECT_FALSE(bells.nextDue());
    // The third sounds until 1500 ms: four more may wait behind it.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(bells.handOver(START + 1499ms));
    EXPECT_FALSE(bells.handOver(START + 1499ms));
    EXPECT_TRUE(bells.handOver(START + 1500ms));
}

}  // namespace
}  // namespace lexumo
