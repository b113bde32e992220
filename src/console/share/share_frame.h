#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/platform.h"

namespace lexumo {

// What the viewers are shown: a copy of the console image at one moment,
// with what it means where the console has said. `serial` counts the
// images published.
struct ShareSnapshot {
    Screen screen;
    int cursorRow = 1;
    int cursorColumn = 1;
    bool cursorVisible = false;
    std::uint64_t serial = 0;
    std::optional<ScreenDescription> description;
};

ShareSnapshot snapshotOf(const View& view, std::uint64_t serial);

// True when the snapshot shows `view` (the serial aside).
bool shows(const ShareSnapshot& snapshot, const View& view);

// The stream event that brings a viewer showing `shown` (nothing yet when
// null) to `now`, sent at `sentAt`: "id", then "event: frame" and one data
// line "WIDTH BORDER ROW COLUMN VISIBLE" followed by "|ROW:CELLS" for every
// row that differs, CELLS the row's cells in base64, two bytes a cell (the
// character, then fg | bg << 4 | blink << 7), and last the part that
// carries the screen's meaning (share_description.h). A full frame has all
// rows.
std::string frameEvent(const ShareSnapshot& now, const ShareSnapshot* shown, Instant sentAt);

// The event that tells the viewers the share has ended.
std::string endEvent(std::uint64_t serial);

// The event a quiet stream sends now and then, so a viewer knows its
// frame is still the newest; `ask`: the page has not said for a while
// that it is alive, and is asked to.
std::string beatEvent(bool ask = false);

// Base64 with padding.
std::string base64(const std::uint8_t* bytes, std::size_t count);

}  // namespace lexumo
