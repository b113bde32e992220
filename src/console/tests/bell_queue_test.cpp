/*
 * Checks, with instants passed in by hand instead of a running clock, that queued bells are given
 * out one at a time, BELL_SPACING or more apart.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "console/bell_queue.h"

namespace lexumo {
namespace {

using namespace std::chrono_literals;

TEST(BellQueue, SpacesBellsRungInARow) {
    BellQueue bells;
    const Instant start = Instant{} + 10s;
    EXPECT_FALSE(bells.takeDue(start));
    EXPECT_FALSE(bells.nextDue());
    for (int i = 0; i < 3; ++i) {
        bells.add();
    }
    EXPECT_TRUE(bells.takeDue(start));
    // One bell rang at this very instant, so the two still queued have to wait.
    EXPECT_FALSE(bells.takeDue(start));
    EXPECT_EQ(bells.nextDue(), start + BELL_SPACING);
    EXPECT_FALSE(bells.takeDue(start + BELL_SPACING - 1ms));
    EXPECT_TRUE(bells.takeDue(start + BELL_SPACING));
    // A late wake-up rings one bell and spaces the next from it.
    EXPECT_TRUE(bells.takeDue(start + 5s));
    EXPECT_FALSE(bells.takeDue(start + 5s));
    EXPECT_FALSE(bells.nextDue());
}

TEST(BellQueue, RingsAtOnceAfterAQuietSpell) {
    BellQueue bells;
    const Instant start = Instant{} + 10s;
    bells.add();
    EXPECT_TRUE(bells.takeDue(start));
    bells.add();
    EXPECT_TRUE(bells.takeDue(start + BELL_SPACING));
    bells.add();
    // The ring before sets the limit: the third bell may wait until two spacings after start, no
    // longer.
    EXPECT_LE(*bells.nextDue(), start + 2 * BELL_SPACING);
}

}  // namespace
}  // namespace lexumo
