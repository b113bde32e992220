#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless.h"
#include "console/screen.h"
#include "console/testing/recording_platform.h"
#include "console/testing/screen_text.h"

namespace lexumo::testing {

// A console on that platform, in the 40 columns the game starts with.
struct ScreenRig {
    RecordingPlatform platform;
    Console console{platform};
    ScreenRig() { console.setTextWidth(NARROW_COLUMNS); }
};

}  // namespace lexumo::testing
