#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless.h"
#include "console/screen.h"

namespace lexumo::testing {

// The headless platform, keeping the screen shown at every wait.
class WatchingPlatform final : public Platform {
public:
    HeadlessPlatform& headless() { return inner_; }
    const std::vector<Screen>& screensAtWaits() const { return screens_; }

    Instant now() override { return inner_.now(); }
    int hundredthsSinceMidnight() override { return inner_.hundredthsSinceMidnight(); }
    void wait(const View& view, std::optional<Instant> deadline,
              std::vector<std::string>& keys) override {
        screens_.push_back(view.screen);
        inner_.wait(view, deadline, keys);
    }
    void show(const View& view) override { inner_.show(view); }
    void bell() override { inner_.bell(); }

private:
    HeadlessPlatform inner_;
    std::vector<Screen> screens_;
};

// A console on that platform, in the 40 columns the game starts with.
struct ScreenRig {
    WatchingPlatform platform;
    Console console{platform};
    ScreenRig() { console.setTextWidth(NARROW_COLUMNS); }
};

// `length` characters of `row` from `column`.
inline std::string cellsText(const Screen& screen, int row, int column, int length) {
    std::string text;
    for (int c = column; c < column + length; ++c) text += static_cast<char>(screen.at(row, c).ch);
    return text;
}

}  // namespace lexumo::testing
