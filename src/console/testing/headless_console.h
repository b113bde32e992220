#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/headless.h"
#include "console/screen.h"

namespace lexumo::testing {

// A console on the headless twin, with rows read back as text pictures.
class OnHeadlessConsole : public ::testing::Test {
protected:
    HeadlessPlatform platform;
    Console console{platform};

    // The row with its trailing blanks dropped.
    std::string row(int n) const {
        std::string picture = rowPicture(console.screen(), n);
        return picture.erase(picture.find_last_not_of(' ') + 1);
    }
    void expectCursor(int r, int c) const {
        EXPECT_EQ(console.cursorRow(), r);
        EXPECT_EQ(console.cursorColumn(), c);
    }
};

}  // namespace lexumo::testing
