#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform.h"

namespace lexumo {

// Thrown when the program waits for a key with none left in the script and
// no deadline: the scripted run is over.
struct ScriptEnded : std::runtime_error {
    ScriptEnded() : std::runtime_error("the program waits for a key the script does not hold") {}
};

// The console's twin for tests: scripted keys, each with the moment it
// arrives, a fake clock that jumps to the next deadline whenever the program
// waits, counted bells and the last view shown.
class HeadlessPlatform : public Platform {
public:
    // `startOfDay` is the time of day, in hundredths, at fake moment zero.
    explicit HeadlessPlatform(int startOfDay = 10 * 60 * 60 * 100);

    // A key that arrives `after` fake moment zero.
    void typeAt(Duration after, std::string key);
    // Keys that arrive at the current fake moment.
    void type(const std::string& keys);
    void typeKey(std::string key);
    // The machine stands still for `length` at fake moment `at` (the program
    // stopped): the wait that would pass `at` ends no earlier than `length`
    // after it.
    void standStill(Duration at, Duration length);

    Instant now() override { return now_; }
    int hundredthsSinceMidnight() override;
    void wait(const View& view, std::optional<Instant> deadline,
              std::vector<std::string>& keys) override;
    void show(const View& view) override;
    void bell() override { ++bells_; }

    int bells() const { return bells_; }
    Duration elapsed() const { return now_ - Instant{}; }
    const Screen& shown() const { return shown_; }
    bool cursorShown() const { return cursorVisible_; }
    std::size_t keysPending() const { return script_.size(); }

private:
    Instant now_{};
    int startOfDay_;
    int bells_ = 0;
    Screen shown_;
    bool cursorVisible_ = false;
    std::multimap<Instant, std::string> script_;
    std::optional<std::pair<Instant, Duration>> standStill_;
};

}  // namespace lexumo
