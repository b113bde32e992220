#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless.h"

namespace lexumo {

// What the player had before them at one moment: the screen at a wait or at
// a bell.
struct Sight {
    bool bell = false;
    Duration at{};
    Screen screen;
    int cursorRow = 0;
    int cursorColumn = 0;
    std::optional<Duration> deadline;
    std::size_t keysWaiting = 0;
};

// The headless platform, with a record of every wait and every bell.
class RecordingPlatform final : public Platform {
public:
    HeadlessPlatform& headless() { return inner_; }
    void watch(const Console& console) { console_ = &console; }
    const std::vector<Sight>& sights() const { return sights_; }

    Instant now() override { return inner_.now(); }
    int hundredthsSinceMidnight() override { return inner_.hundredthsSinceMidnight(); }
    void wait(const View& view, std::optional<Instant> deadline,
              std::vector<std::string>& keys) override {
        Sight sight{false, inner_.elapsed(), view.screen, view.cursorRow, view.cursorColumn,
                    std::nullopt, console_ ? console_->keysWaiting() : 0};
        if (deadline) sight.deadline = *deadline - Instant{};
        sights_.push_back(sight);
        inner_.wait(view, deadline, keys);
    }
    void show(const View& view) override { inner_.show(view); }
    void bell() override {
        sights_.push_back(Sight{true, inner_.elapsed(), inner_.shown(), 0, 0, std::nullopt, 0});
        inner_.bell();
    }

private:
    HeadlessPlatform inner_;
    const Console* console_ = nullptr;
    std::vector<Sight> sights_;
};

}  // namespace lexumo
