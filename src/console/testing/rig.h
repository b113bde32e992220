#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "console/console.h"
#include "console/screen.h"
#include "console/testing/recording_platform.h"
#include "console/testing/screen_text.h"

namespace lexumo::testing {

// The time of day at the twin's fake moment zero, in hundredths since
// midnight.
struct StartOfDay {
    int hundredths;
};

// A console on a platform of the test's own kind, built from `args`: the
// one way the tests build a console.
template <class P>
struct RigOn {
    P platform;
    Console console{platform};

    template <class... Args>
    explicit RigOn(Args&&... args) : platform(std::forward<Args>(args)...) {}

    // Row `n` as UTF-8 text with its trailing blanks dropped.
    std::string row(int n) const {
        std::string text = rowText(console.screen(), n);
        return text.erase(text.find_last_not_of(' ') + 1);
    }
    void expectCursor(int r, int c) const {
        EXPECT_EQ(console.cursorRow(), r);
        EXPECT_EQ(console.cursorColumn(), c);
    }
};

// A console on the recording headless twin. At 80 columns, or in `width`
// (40 is where the game starts); at ten o'clock, or at `start`.
struct Rig : RigOn<RecordingPlatform> {
    Rig() = default;
    explicit Rig(int width) { console.setTextWidth(width); }
    explicit Rig(StartOfDay start) : RigOn(start.hundredths) {}
};

// The rig as a test fixture.
class OnHeadlessConsole : public ::testing::Test, public Rig {};

}  // namespace lexumo::testing
