#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

#include "console/console.h"
#include "console/platform.h"
#include "console/program_end.h"
#include "console/testing/end_status.h"
#include "console/testing/rig.h"
#include "console/ticker.h"

namespace lexumo {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

constexpr Instant START{};

TEST(TickerPeriod, EighteenTicksASecondAndTheFifthsRounded) {
    struct Case {
        int seconds;
        int ticks;
    };
    // The period is seconds x 18.2, rounded to the nearest tick: 3 seconds give 54.6 and so 55, 6
    // give 109.2 and so 109.
    const Case cases[] = {
        {1, 18},    {2, 36},    {3, 55},          {4, 73},   {5, 91},
        {6, 109},   {7, 127},   {8, 146},         {9, 164},  {10, 182},
        {12, 218},  {13, 237},  {180, 3276},      {86399, 1572462},
        {86400, 1572480},
    };
    for (const Case& c : cases) EXPECT_EQ(tickerPeriod(c.seconds), c.ticks) << c.seconds;
    for (int outside : {0, -1, -6, 86401}) EXPECT_EQ(tickerPeriod(outside), std::nullopt) << outside;
}

// Tick k lies k x 10000 / 182065 seconds after the start; its moment is the
// first clock unit that is not before that.
TEST(SystemTick, MomentIsNeverEarlyAndAtMostOneUnitLate) {
    // The largest k keeps k x 10^13 at 9 x 10^18, just inside a signed 64-bit integer. A larger k
    // would overflow the comparisons below.
    for (long long k : {1LL, 2LL, 109LL, 3270LL, 65535LL, 182064LL, 900000LL}) {
        // Both sides are compared as products, so no division can hide an error of one nanosecond.
        const long long units = (systemTickMoment(START, k) - START).count();
        EXPECT_GE(units * 182065, k * 10'000'000'000'000) << k;
        EXPECT_LT((units - 1) * 182065, k * 10'000'000'000'000) << k;
    }
    EXPECT_EQ(systemTickMoment(START, 0), START);
    // The exact quotient is about 54925438.72 nanoseconds, rounded up so that the tick is not
    // early.
    EXPECT_EQ(systemTickMoment(START, 1) - START, nanoseconds(54925439));
}

TEST(SystemTick, NoDriftOverLongSpans) {
    EXPECT_EQ(systemTickMoment(START, 182065) - START, seconds(10000));
    // Here k x 10^13 would be about 1.8 x 10^23, beyond 64 bits, so the computation must not form
    // that product directly.
    EXPECT_EQ(systemTickMoment(START, 18'206'500'000) - START, seconds(1'000'000'000));
    const Instant later = START + seconds(123);
    EXPECT_EQ(systemTickMoment(later, 3270) - later, systemTickMoment(START, 3270) - START);
}

class TickerMarks : public ::testing::Test {
protected:
    Ticker ticker;
    int calls = 0;
    // 109 ticks is the period of six seconds. The ticker does not call the handler from advance or
    // takeDue; its user fetches it with handler() and calls it.
    void SetUp() override { ticker.start(START, 109, [this] { ++calls; }); }
    // Counts from the start, not from the expiry before, so the expected moments do not drift.
    Instant expiry(long long n) const { return systemTickMoment(START, 109 * n); }
};

TEST_F(TickerMarks, FirstTickComesDueOneFullPeriodAfterTheStart) {
    EXPECT_TRUE(ticker.armed());
    EXPECT_EQ(ticker.nextDeadline(), expiry(1));
    ticker.advance(expiry(1) - nanoseconds(1));
    EXPECT_FALSE(ticker.takeDue());
    ticker.advance(expiry(1));
    EXPECT_EQ(ticker.nextDeadline(), std::nullopt);
    EXPECT_TRUE(ticker.takeDue());
    ticker.handler()();
    EXPECT_EQ(calls, 1);
    ticker.handlerReturned(expiry(1));
    EXPECT_EQ(ticker.nextDeadline(), expiry(2));
}

TEST_F(TickerMarks, ExpiriesBeforeDeliveryLeaveOneMark) {
    ticker.advance(expiry(4));
    EXPECT_TRUE(ticker.takeDue());
    ticker.handlerReturned(expiry(1));
    EXPECT_FALSE(ticker.takeDue());
    EXPECT_EQ(ticker.nextDeadline(), expiry(5));
}

TEST_F(TickerMarks, TickDueWhileTheHandlerRunsIsHeldAndGivenOnce) {
    ticker.advance(expiry(1));
    ASSERT_TRUE(ticker.takeDue());
    EXPECT_EQ(ticker.nextDeadline(), std::nullopt);
    ticker.advance(expiry(6));
    EXPECT_FALSE(ticker.takeDue());
    ticker.handlerReturned(expiry(6));
    // The held tick needs attention at once.
    const std::optional<Instant> deadline = ticker.nextDeadline();
    ASSERT_TRUE(deadline.has_value());
    EXPECT_LE(*deadline, expiry(6));
    ticker.advance(expiry(6), true);
    EXPECT_TRUE(ticker.takeDue());
    ticker.handlerReturned(expiry(6));
    EXPECT_FALSE(ticker.takeDue());
    EXPECT_EQ(ticker.nextDeadline(), expiry(7));
}

// A wait for the next tick that wakes late holds the expiries it slept
// through; each is marked once the one before has been taken.
TEST_F(TickerMarks, ExpiriesOfAnOversleptWaitComeOneAfterAnother) {
    ticker.advance(expiry(3) + milliseconds(1), true);
    for (int n = 1; n <= 3; ++n) {
        ticker.advance(expiry(3) + milliseconds(1));
        ASSERT_TRUE(ticker.takeDue()) << n;
        EXPECT_FALSE(ticker.takeDue()) << n;
        ticker.handlerReturned(expiry(3) + milliseconds(2));
        EXPECT_EQ(ticker.nextDeadline(), expiry(n + 1)) << n;
    }
    ticker.advance(expiry(3) + milliseconds(2), true);
    EXPECT_FALSE(ticker.takeDue());
}

TEST_F(TickerMarks, StopDropsTheDueTickAndRestartCountsAfresh) {
    ticker.advance(expiry(1));
    ticker.stop();
    EXPECT_FALSE(ticker.armed());
    EXPECT_FALSE(ticker.takeDue());
    EXPECT_EQ(ticker.nextDeadline(), std::nullopt);
    ticker.advance(expiry(3));
    EXPECT_FALSE(ticker.takeDue());
    // The new period starts one millisecond after the third old expiry, so at the fourth it is
    // still a millisecond short.
    const Instant again = expiry(3) + milliseconds(1);
    ticker.start(again, 109, [] {});
    ticker.advance(expiry(4));
    EXPECT_FALSE(ticker.takeDue());
    EXPECT_EQ(ticker.nextDeadline(), systemTickMoment(again, 109));
}

// A handler that stops the ticker and carries on leaves the running mark;
// the next start clears it.
TEST_F(TickerMarks, RunningMarkStaysUntilTheNextStart) {
    ticker.advance(expiry(1));
    ASSERT_TRUE(ticker.takeDue());
    // No handlerReturned follows, as with a handler that never comes back. If start kept the
    // running mark, the takeDue below would be refused.
    ticker.stop();
    ticker.start(expiry(1), 109, [] {});
    ticker.advance(systemTickMoment(expiry(1), 109));
    EXPECT_TRUE(ticker.takeDue());
}

class ConsoleTicker : public testing::OnHeadlessConsole {
protected:
    // A wait loop that spins fails at once instead of running on at the
    // same fake moment.
    ConsoleTicker() { platform.limitWaits(1000); }

    std::vector<Duration> deliveries;

    Duration tickAt(long long count) const { return systemTickMoment(START, count) - START; }
};

TEST_F(ConsoleTicker, ThirtyDeliveriesOfSixSecondsSpan3270Ticks) {
    console.startTicker(6, [this] {
        deliveries.push_back(platform.elapsed());
        if (deliveries.size() == 30) console.stopTicker();
    });
    // With the ticker stopped and no key scripted, the wait has nothing left to wake it and ends
    // in ScriptEnded.
    EXPECT_THROW(waitKey(console, 1, 1), ScriptEnded);
    ASSERT_EQ(deliveries.size(), 30u);
    for (std::size_t i = 0; i < deliveries.size(); ++i)
        EXPECT_EQ(deliveries[i], tickAt(109 * static_cast<long long>(i + 1))) << i;
    EXPECT_EQ(platform.elapsed(), tickAt(3270));
    EXPECT_NEAR(std::chrono::duration<double>(platform.elapsed()).count(), 179.6, 0.01);
    // One wait for each of the 30 deliveries and one last wait that ends the script.
    EXPECT_LE(platform.waits(), 31);
}

TEST_F(ConsoleTicker, KeyWaitDeliversTicksUntilTheKeyComes) {
    console.startTicker(6, [this] { deliveries.push_back(platform.elapsed()); });
    platform.typeAt(seconds(20), "k");
    EXPECT_EQ(waitKey(console, 1, 1), "k");
    // Ticks 109, 218 and 327 fall at about 5.99, 11.97 and 17.96 seconds. The fourth would come at
    // 23.95, after the key.
    EXPECT_EQ(deliveries, (std::vector<Duration>{tickAt(109), tickAt(218), tickAt(327)}));
    EXPECT_EQ(platform.elapsed(), seconds(20));
}

// The program stopped for a while (the machine stood still) in the middle of
// a round's thirty ticks: the ticks it missed come one after another as soon
// as it runs again, each in a wait of its own, and the ticks after them keep
// their moments, so that the thirtieth still comes 3270 system ticks after
// the start, or at once when the stop outlasted it.
TEST_F(ConsoleTicker, TicksMissedWhileStoppedComeAtOnceOneAfterAnother) {
    struct Case {
        Duration at;      // when the program stops
        Duration length;  // for how long
        int caughtUp;     // the ticks delivered when it runs again
    };
    const Case cases[] = {
        {seconds(20), seconds(60), 10},   // ticks 4 to 13
        {seconds(20), seconds(3), 0},     // over before tick 4
        {seconds(7), seconds(5), 1},      // tick 2, late
        {seconds(20), seconds(200), 27},  // all the rest: the thirtieth at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::chrono::duration_cast<seconds>(c.length).count());
        testing::Rig fresh;
        fresh.platform.limitWaits(1000);
        std::vector<Duration> times;
        std::vector<int> waits;
        fresh.console.startTicker(6, [&] {
            times.push_back(fresh.platform.elapsed());
            waits.push_back(fresh.platform.waits());
            if (times.size() == 30) fresh.console.stopTicker();
        });
        fresh.platform.standStill(c.at, c.length);
        EXPECT_THROW(waitKey(fresh.console, 1, 1), ScriptEnded);
        ASSERT_EQ(times.size(), 30u);
        const Duration resumed = c.at + c.length;
        std::size_t atResume = 0;
        for (std::size_t i = 0; i < times.size(); ++i) {
            const Duration due = tickAt(109 * static_cast<long long>(i + 1));
            if (due > c.at && due <= resumed) {
                EXPECT_GE(times[i], resumed) << i;
                EXPECT_LT(times[i], resumed + seconds(6)) << i;
                ++atResume;
            } else {
                EXPECT_EQ(times[i], due) << i;
            }
            if (i > 0) {
                EXPECT_GT(waits[i], waits[i - 1]) << i;
            }
        }
        EXPECT_EQ(static_cast<int>(atResume), c.caughtUp);
        EXPECT_EQ(times.back(), std::max(tickAt(3270), resumed));
    }
}

TEST_F(ConsoleTicker, TickDueDuringTheHandlerIsDeliveredOnceAfterIt) {
    console.startTicker(1, [this] {
        deliveries.push_back(platform.elapsed());
        if (deliveries.size() == 1) {
            console.pause(seconds(5));
            console.checkEvents();  // the handler is running: nothing nests
        }
        if (deliveries.size() == 3) console.stopTicker();
    });
    EXPECT_THROW(waitKey(console, 1, 1), ScriptEnded);
    const Duration first = tickAt(18);
    ASSERT_EQ(deliveries.size(), 3u);
    EXPECT_EQ(deliveries[0], first);
    // The handler runs from about 0.99 to 5.99 seconds. Expiries 2 to 6 fall within that time and
    // give a single delivery as it returns; the seventh, at about 6.92 seconds, is back on the
    // grid.
    EXPECT_EQ(deliveries[1], first + seconds(5));
    EXPECT_EQ(deliveries[2], tickAt(18 * 7));
}

// Loops that read keys or pause without calling checkEvents sleep through a
// marked tick instead of waking for it again and again.
TEST_F(ConsoleTicker, WaitsWithoutCheckEventsDoNotSpin) {
    console.startTicker(1, [this] { deliveries.push_back(platform.elapsed()); });
    console.pause(seconds(60));
    EXPECT_EQ(platform.elapsed(), seconds(60));
    EXPECT_LE(platform.waits(), 3);
    platform.typeAt(seconds(70), "1");
    platform.typeAt(seconds(80), "\r");
    EXPECT_EQ(console.readLine(""), "1");
    EXPECT_TRUE(deliveries.empty());
    console.checkEvents();
    // A minute and more of missed expiries has left one mark, so the first check delivers once and
    // the second finds nothing.
    EXPECT_EQ(deliveries.size(), 1u);
    console.checkEvents();
    EXPECT_EQ(deliveries.size(), 1u);
    EXPECT_LE(platform.waits(), 6);
}

TEST_F(ConsoleTicker, RestartFromTheHandlerTakesTheNewHandler) {
    int second = 0;
    console.startTicker(1, [&] {
        deliveries.push_back(platform.elapsed());
        console.startTicker(2, [&] {
            if (++second == 2) console.stopTicker();
        });
    });
    EXPECT_THROW(waitKey(console, 1, 1), ScriptEnded);
    EXPECT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(second, 2);
    // The new ticker counts from the restart at tick 18. Two seconds are 36 ticks, so its second
    // delivery comes 72 ticks later.
    EXPECT_EQ(platform.elapsed(), tickAt(18) + (systemTickMoment(START, 72) - START));
}

TEST_F(ConsoleTicker, PeriodOutsideOneToADayIsAnIllegalFunctionCall) {
    for (int outside : {0, 86401}) {
        testing::Rig fresh;
        fresh.platform.typeAt(seconds(1), "k");
        EXPECT_EQ(testing::endStatus([&] { fresh.console.startTicker(outside, [] {}); }), EXIT_FATAL)
            << outside << " was accepted";
        EXPECT_EQ(fresh.row(2).substr(0, 21), "Illegal function call");
    }
}

}  // namespace
}  // namespace lexumo
