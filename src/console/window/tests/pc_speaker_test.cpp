/*
 * Plays bells through PcSpeaker without an audio device, by calling fill in blocks and examining
 * the samples. One test checks the count, pitch and timing of queued bells, the other the silence
 * before a bell and the shape of its wave.
 */
#include <gtest/gtest.h>

#include <vector>

#include "console/window/pc_speaker.h"
#include "console/testing/tone_analysis.h"

namespace lexumo {
namespace {

std::vector<std::int16_t> play(PcSpeaker& speaker, int samples) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(samples));
    for (int at = 0; at < samples; at += AUDIO_BUFFER_SAMPLES) {
        // The last block may be short: 192000 samples make 187 full blocks and one of 512.
        const int n = std::min(AUDIO_BUFFER_SAMPLES, samples - at);
        speaker.fill({out.data() + at, static_cast<std::size_t>(n)});
    }
    return out;
}

TEST(PcSpeaker, FiveBellsSoundAsFiveTonesOneAfterTheOther) {
    PcSpeaker speaker;
    EXPECT_TRUE(speaker.quiet());
    for (int i = 0; i < 5; ++i) speaker.ring();
    EXPECT_FALSE(speaker.quiet());
    // Five bells of 24000 samples last 2.5 s, so 4 s leaves time for the queue to run empty.
    const auto samples = play(speaker, AUDIO_RATE * 4);
    EXPECT_TRUE(speaker.quiet());
    const auto found = testing::findTones(samples, AUDIO_RATE);
    ASSERT_EQ(found.size(), 5u);
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        const double seconds = static_cast<double>(found[i].end - found[i].start) / AUDIO_RATE;
        EXPECT_GT(seconds, 0.33);
        EXPECT_LT(seconds, 0.5);
        EXPECT_NEAR(found[i].hz, BELL_PITCH_HZ, 15);
        // Tones start exactly 24000 samples apart: 0, 24000, 48000 and so on.
        EXPECT_EQ(found[i].start, static_cast<int>(i) * BELL_SAMPLES);
    }
}

TEST(PcSpeaker, SilentWithoutABellAndSoftenedWithOne) {
    PcSpeaker speaker;
    // Exactly zero, as the filters start at zero and are fed nothing else.
    for (std::int16_t s : play(speaker, 4096)) ASSERT_EQ(s, 0);
    speaker.ring();
    const auto samples = play(speaker, BELL_SAMPLES);
    // The low-pass rounds the square's edges: a raw edge would jump 0.6 of
    // full scale in one sample.
    int peak = 0;
    int steepest = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        steepest = std::max(steepest, std::abs(samples[i] - samples[i - 1]));
    }
    EXPECT_GT(peak, 6000);
    // The limit is 9830, half of the raw edge's 19660.
    EXPECT_LT(steepest, 32767 * 6 / 10 / 2);
    // The bell's last 0.1 s is its gap, long enough for the filters to die away.
    EXPECT_LT(std::abs(samples.back()), 50);
}

}  // namespace
}  // namespace lexumo
