#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>

#include "console/bell_tone.h"

namespace lexumo {

constexpr int AUDIO_RATE = 48000;
constexpr int AUDIO_BUFFER_SAMPLES = 1024;
constexpr int BELL_TONE_SAMPLES = AUDIO_RATE / 1000 * BELL_TONE_MS;
constexpr int BELL_GAP_SAMPLES = AUDIO_RATE / 1000 * BELL_GAP_MS;
constexpr int BELL_SAMPLES = BELL_TONE_SAMPLES + BELL_GAP_SAMPLES;
constexpr std::chrono::microseconds BELL_LENGTH{1'000'000LL * BELL_SAMPLES / AUDIO_RATE};

// The PC speaker's beep: a square wave softened as the speaker's cone
// softens it (a high-pass near 120 Hz, a low-pass near 4.8 kHz). Bells rung
// in a row sound one after the other. `ring` may be called on one thread
// while `fill` runs on the audio thread; neither waits for the other.
class PcSpeaker {
public:
    void ring() { waiting_.fetch_add(1, std::memory_order_relaxed); }

    // Writes the next samples, 16-bit signed mono at AUDIO_RATE.
    void fill(std::span<std::int16_t> samples);

    // True when no bell waits or sounds.
    bool quiet() const { return waiting_.load() == 0 && !sounding_.load(); }

private:
    double nextSample();

    std::atomic<int> waiting_{0};
    std::atomic<bool> sounding_{false};
    // The audio thread's own.
    int position_ = 0;      // sample within the bell sounding
    double highPassIn_ = 0;
    double highPassOut_ = 0;
    double lowPassOut_ = 0;
};

}  // namespace lexumo
