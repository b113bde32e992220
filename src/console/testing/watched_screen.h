#pragma once

#include "console/testing/capture.h"

namespace lexumo::testing {

struct Picture;

// A screen the tests watch a program on: a terminal in tmux, a window on an
// X server. testing::waitForPicture compares what it shows with pictures.
class WatchedScreen {
public:
    virtual ~WatchedScreen() = default;
    // The cells as now shown, as a terminal holds them.
    virtual SeenScreen screen() const = 0;
    // What besides the cells of `frame`, which screen() gave last, differs
    // from `picture`: the cursor, the border; "" when nothing.
    virtual std::string otherProblem(const Picture& picture, const SeenScreen& frame) const = 0;
};

}  // namespace lexumo::testing
