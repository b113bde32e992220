#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/headless.h"
#include "console/screen.h"
#include "console/testing/scratch_directory.h"

namespace lexumo::testing {

// 13:47:35.27, so that the stirred draws of the shuffle drop many numbers.
constexpr int START_OF_DAY = ((13 * 60 + 47) * 60 + 35) * 100 + 27;

const std::string F1_KEY("\0\x3b", 2);

// The keys a player presses, one after another.
struct Answers {
    std::vector<std::string> keys;

    // Each character of `text` as a key of its own.
    Answers& type(std::string_view text) {
        for (char ch : text) keys.emplace_back(1, ch);
        return *this;
    }
    Answers& press(const std::string& key) {
        keys.push_back(key);
        return *this;
    }
};

// What the players had before them at one wait.
struct Sight {
    Duration at;
    Screen screen;
};

// The headless platform with a player at the keyboard: whenever the game
// waits for keys alone, with no deadline, the next answer is pressed. Every
// wait is kept, so a test sees each screen that waited for something.
class PlayerAtKeyboard final : public Platform {
public:
    PlayerAtKeyboard(int startOfDay, std::vector<std::string> answers)
        : inner_(startOfDay), answers_(std::move(answers)) {}

    const std::vector<Sight>& sights() const { return sights_; }
    std::size_t answersLeft() const { return answers_.size() - next_; }

    Instant now() override { return inner_.now(); }
    int hundredthsSinceMidnight() override { return inner_.hundredthsSinceMidnight(); }
    void wait(const View& view, std::optional<Instant> deadline,
              std::vector<std::string>& keys) override {
        sights_.push_back(Sight{inner_.elapsed(), view.screen});
        if (!deadline && next_ < answers_.size()) inner_.typeKey(answers_[next_++]);
        inner_.wait(view, deadline, keys);
    }
    void show(const View& view) override { inner_.show(view); }
    void bell() override { inner_.bell(); }

private:
    HeadlessPlatform inner_;
    std::vector<std::string> answers_;
    std::size_t next_ = 0;
    std::vector<Sight> sights_;
};


}  // namespace lexumo::testing
