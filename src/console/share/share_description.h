#pragma once

#include <string>

#include "console/platform.h"

namespace lexumo {

struct ShareSnapshot;

// The part of a frame event that brings a viewer who was last sent
// `shown` (nothing yet when null) to the meaning of `now`, at `sentAt`:
// nothing when the meaning is the same or unknown, "|s:STARS" when only
// the clock's stars moved, "|e:" and the line typed so far as a JSON
// string when only that moved, otherwise "|d:" and the whole description
// as one JSON object (descriptionJson, console/description_text.h).
std::string descriptionPart(const ShareSnapshot& now, const ShareSnapshot* shown, Instant sentAt);

}  // namespace lexumo
