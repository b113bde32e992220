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
#include "console/testing/keys.h"
#include "console/testing/recording_platform.h"
#include "console/testing/scratch_directory.h"

namespace lexumo::testing {

// 13:47:35.27, so that the stirred draws of the shuffle drop many numbers.
constexpr int START_OF_DAY = ((13 * 60 + 47) * 60 + 35) * 100 + 27;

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

}  // namespace lexumo::testing
