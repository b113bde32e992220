/*
 * Tests the timing rules of a viewer's stream as pure functions of given moments. nextStep() picks
 * what to do from the pace so far, the latest image number and whether the share has ended;
 * afterStep() returns the pace as it stands once that step is taken. Apart from these, watched()
 * and stalled() follow how much a viewer takes and tell when it has stopped taking.
 */
#include <gtest/gtest.h>

#include "console/share/share_pace.h"

namespace lexumo {
namespace {

using namespace std::chrono_literals;

const Instant T0 = Instant{} + 1h;  // any moment well after the clock's start

ShareLimits paceLimits() {
    ShareLimits limits;
    limits.frameInterval = 100ms;
    limits.beatInterval = 2s;
    limits.stallTime = 10s;
    return limits;
}

// A stream that was sent image 5 as a frame at T0.
StreamPace sentFiveAtT0() {
    // In order: the last image sent, when a frame last went, when anything last went, and whether
    // the end has gone.
    return StreamPace{5, T0, T0, false};
}

TEST(SharePace, ChoosesEachStepAtItsTime) {
    struct Case {
        const char* what;
        StreamPace pace;
        Duration after;  // since T0
        std::uint64_t latest;
        bool ended;
        PaceDecision decision;
    };
    // A Wait carries the moment to look again; the other steps are due now and carry none. With a
    // frame sent at T0, a newer image is due at T0 + 100ms and a beat at T0 + 2s. The end
    // overrides the pacing, but an unsent last image goes before it.
    const Case cases[] = {
        {"a new stream gets the image at once", StreamPace{}, 0ms, 1, false, {StreamStep::Frame}},
        {"a new stream with nothing published beats", StreamPace{}, 0ms, 0, false, {StreamStep::Beat}},
        {"a newer image waits out the frame interval", sentFiveAtT0(), 30ms, 6, false,
         {StreamStep::Wait, T0 + 100ms}},
        {"and goes at its end", sentFiveAtT0(), 100ms, 9, false, {StreamStep::Frame}},
        {"nothing new waits for the beat", sentFiveAtT0(), 100ms, 5, false, {StreamStep::Wait, T0 + 2s}},
        {"a quiet stream beats", sentFiveAtT0(), 2s, 5, false, {StreamStep::Beat}},
        {"a beat does not hold back a frame", StreamPace{5, T0, T0 + 50ms, false}, 60ms, 6, false,
         {StreamStep::Wait, T0 + 100ms}},
        {"the last image goes before the end, paced or not", sentFiveAtT0(), 1ms, 6, true, {StreamStep::Frame}},
        {"the end goes at once, paced or not", sentFiveAtT0(), 1ms, 5, true, {StreamStep::End}},
        {"after the end the stream is done", StreamPace{5, T0, T0, true}, 5s, 6, true, {StreamStep::Done}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nextStep(c.pace, T0 + c.after, c.latest, c.ended, paceLimits()), c.decision) << c.what;
    }
}

TEST(SharePace, RemembersWhatWasSent) {
    const Instant now = T0 + 3s;
    EXPECT_EQ(afterStep(sentFiveAtT0(), StreamStep::Frame, now, 8), (StreamPace{8, now, now, false}));
    // A beat moves the time of the last sending but not that of the last frame, so it cannot delay
    // the next image.
    EXPECT_EQ(afterStep(sentFiveAtT0(), StreamStep::Beat, now, 8), (StreamPace{5, T0, now, false}));
    EXPECT_EQ(afterStep(sentFiveAtT0(), StreamStep::End, now, 8), (StreamPace{5, T0, now, true}));
    EXPECT_EQ(afterStep(sentFiveAtT0(), StreamStep::Wait, now, 8), sentFiveAtT0());
}

// A viewer looked at now and then: what the kernel said, and whether the
// viewer counts as stalled then.
TEST(SharePace, AViewerStallsWhenItsQueueStopsShrinking) {
    struct Look {
        Duration at;  // since T0
        // Whether something is still waiting to be taken, then a count that grows as the viewer
        // takes more.
        Backlog backlog;
        bool stalled;
    };
    struct Case {
        const char* what;
        std::vector<Look> looks;
    };
    // The stall time of 10 s runs from the last look at which the count had grown or nothing was
    // waiting. The slow viewer reaches 151 at 16 s, so it is still accepted at 25 s and stalled at
    // 26 s.
    const Case cases[] = {
        {"a viewer that takes every beat",
         {{0s, {false, 100}, false}, {2s, {true, 100}, false}, {4s, {false, 120}, false}, {14s, {false, 120}, false}}},
        {"a viewer gone quiet on a quiet screen",
         {{0s, {false, 100}, false}, {2s, {true, 100}, false}, {9900ms, {true, 100}, false},
          {10s, {true, 100}, true}}},
        {"a slow viewer that still takes some",
         {{0s, {true, 100}, false}, {8s, {true, 150}, false}, {16s, {true, 151}, false}, {25s, {true, 151}, false},
          {26s, {true, 151}, true}}},
        {"nothing waiting is never a stall", {{0s, {false, 0}, false}, {60s, {false, 0}, false}}},
    };
    for (const Case& c : cases) {
        StallWatch watch{0, T0};
        for (const Look& look : c.looks) {
            // Each look builds on the watch left by the one before, so the looks must stay in
            // order of time.
            watch = watched(watch, look.backlog, T0 + look.at);
            EXPECT_EQ(stalled(watch, T0 + look.at, paceLimits()), look.stalled)
                << c.what << " at " << std::chrono::duration_cast<std::chrono::milliseconds>(look.at).count()
                << " ms";
        }
    }
}

}  // namespace
}  // namespace lexumo
