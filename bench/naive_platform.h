#pragma once

#include <termios.h>

#include <optional>
#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "console/platform.h"
#include "console/terminal_picture.h"

namespace lexumo::bench {

// How the naive platform waits.
enum class NaiveWait {
    Spin,      // polls input and the clock without ever sleeping
    TickPoll,  // sleeps one system tick (1/18.2 s), then looks once
};

// The console on the terminal the way one writes it first: every change
// repaints the whole terminal with plain escape sequences, and a wait
// polls instead of blocking on input and the next deadline. The benchmarks
// run the same game on it to measure what the real platform saves.
class NaivePlatform final : public Platform {
public:
    NaivePlatform(NaiveWait mode, int outputFd);
    ~NaivePlatform() override;
    NaivePlatform(const NaivePlatform&) = delete;
    NaivePlatform& operator=(const NaivePlatform&) = delete;

    Instant now() override;
    int hundredthsSinceMidnight() override;
    void wait(const View& view, std::optional<Instant> deadline,
              std::vector<std::string>& keys) override;
    void show(const View& view) override;
    void bell() override;

    // The whole terminal painted as escape sequences, as show sends it.
    std::string repaint(const TermPicture& picture) const;

private:
    void readInput(std::vector<std::string>& keys);
    void send(const std::string& bytes) const;

    NaiveWait mode_;
    int outputFd_;
    std::optional<termios> savedTerminal_;
    int rows_ = 25;
    int columns_ = 80;
    Instant blinkStart_;
    std::optional<TermPicture> shown_;
    KeyDecoder decoder_;
    Instant lastByte_{};
};

}  // namespace lexumo::bench
