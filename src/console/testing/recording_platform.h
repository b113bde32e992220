#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless.h"
#include "console/screen.h"

namespace lexumo::testing {

// What the player had before them at one moment: the screen at a wait or at
// a bell.
struct Sight {
    bool bell = false;
    Duration at{};
    Screen screen;
    int cursorRow = 0;
    int cursorColumn = 0;
    std::optional<Duration> deadline;  // since fake moment zero
    std::size_t keysWaiting = 0;       // in the watched console's buffer
    ScreenDescription description{};   // at a wait: what the console said the screen means
};

// Thrown when the program spins: more waits than allowed, or too many clock
// readings without a wait between them.
struct Spinning : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The headless twin with a record of every wait and bell, limits that catch
// a program that spins, and a hook at each wait where a test plays the
// player at the keyboard.
class RecordingPlatform : public HeadlessPlatform {
public:
    using WaitHook = std::function<void(const View& view, std::optional<Instant> deadline)>;

    using HeadlessPlatform::HeadlessPlatform;

    // Sights are kept unless told otherwise (a long run that keeps none).
    void keepSights(bool keep) { keepSights_ = keep; }
    // The console whose waiting keys each sight notes.
    void watch(const Console& console) { console_ = &console; }
    // Called at each wait before the twin's own, say to type keys.
    void beforeEachWait(WaitHook hook) { hook_ = std::move(hook); }
    // Spinning once the program waits more than `waits` times, or reads the
    // clock more than `reads` times between two waits.
    void limitWaits(std::size_t waits) { waitLimit_ = waits; }
    void limitClockReadsBetweenWaits(std::size_t reads) { readLimit_ = reads; }

    const std::vector<Sight>& sights() const { return sights_; }
    int waits() const { return static_cast<int>(waits_); }

    Instant now() override;
    void wait(const View& view, std::optional<Instant> deadline, std::vector<std::string>& keys) override;
    void bell() override;

private:
    bool keepSights_ = true;
    const Console* console_ = nullptr;
    WaitHook hook_;
    std::size_t waitLimit_ = 0;  // 0: none
    std::size_t readLimit_ = 0;
    std::size_t waits_ = 0;
    std::size_t reads_ = 0;
    std::vector<Sight> sights_;
};

// Makes `platform` answer each wait for keys alone (no deadline) with the
// next of `answers`, and says how many are left.
class PlayerAtKeyboard {
public:
    PlayerAtKeyboard(RecordingPlatform& platform, std::vector<std::string> answers);
    PlayerAtKeyboard(const PlayerAtKeyboard&) = delete;
    PlayerAtKeyboard& operator=(const PlayerAtKeyboard&) = delete;
    std::size_t answersLeft() const { return answers_.size() - next_; }

private:
    std::vector<std::string> answers_;
    std::size_t next_ = 0;
};

}  // namespace lexumo::testing
