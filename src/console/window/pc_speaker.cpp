#include "pc_speaker.h"

#include <cmath>
#include <numbers>

namespace lexumo {
namespace {

constexpr double AMPLITUDE = 0.3;
constexpr double HIGH_PASS_HZ = 120.0;
constexpr double LOW_PASS_HZ = 4800.0;

// One-pole filter constants for a cut-off of `hz`.
double highPassFactor(double hz) {
    const double rc = 1.0 / (2 * std::numbers::pi * hz);
    return rc / (rc + 1.0 / AUDIO_RATE);
}

double lowPassFactor(double hz) {
    const double rc = 1.0 / (2 * std::numbers::pi * hz);
    const double dt = 1.0 / AUDIO_RATE;
    return dt / (rc + dt);
}

}  // namespace

// The square wave sounds for the tone's samples, then silence until the
// next bell; the filters run on through the silence so the tone fades out
// as a cone does.
double PcSpeaker::nextSample() {
    // Only this thread takes bells, so one that is seen waiting stays.
    if (!sounding_.load(std::memory_order_relaxed) && waiting_.load(std::memory_order_relaxed) > 0) {
        sounding_.store(true);
        waiting_.fetch_sub(1);
        position_ = 0;
    }
    double square = 0;
    if (sounding_.load(std::memory_order_relaxed)) {
        if (position_ < BELL_TONE_SAMPLES) {
            const double cycles = position_ * BELL_PITCH_HZ / AUDIO_RATE;
            square = cycles - std::floor(cycles) < 0.5 ? AMPLITUDE : -AMPLITUDE;
        }
        if (++position_ == BELL_SAMPLES) {
            sounding_.store(false);
        }
    }
    static const double highPass = highPassFactor(HIGH_PASS_HZ);
    static const double lowPass = lowPassFactor(LOW_PASS_HZ);
    highPassOut_ = highPass * (highPassOut_ + square - highPassIn_);
    highPassIn_ = square;
    lowPassOut_ += lowPass * (highPassOut_ - lowPassOut_);
    return lowPassOut_;
}

void PcSpeaker::fill(std::span<std::int16_t> samples) {
    for (std::int16_t& sample : samples) {
        sample = static_cast<std::int16_t>(std::lround(nextSample() * 32767));
    }
}

}  // namespace lexumo
