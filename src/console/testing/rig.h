#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/screen.h"
#include "console/testing/recording_platform.h"

namespace lexumo::testing {

// A console on the recording headless twin: the one way the tests build
// one. At 80 columns, or in `width` (40 is where the game starts).
struct Rig {
    RecordingPlatform platform;
    Console console{platform};

    Rig() = default;
    explicit Rig(int width) { console.setTextWidth(width); }

    // Row `n` as UTF-8 text with its trailing blanks dropped.
    std::string row(int n) const {
        std::string picture = rowPicture(console.screen(), n);
        return picture.erase(picture.find_last_not_of(' ') + 1);
    }
    void expectCursor(int r, int c) const {
        EXPECT_EQ(console.cursorRow(), r);
        EXPECT_EQ(console.cursorColumn(), c);
    }
};

// The rig as a test fixture.
class OnHeadlessConsole : public ::testing::Test, public Rig {};

}  // namespace lexumo::testing
