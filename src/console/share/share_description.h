#pragma once

#include <string>
#include <vector>

#include "console/platform.h"
#include "console/screen_description.h"

namespace lexumo {

struct ShareSnapshot;

// The rows of a screen read as text: UTF-8, the shade, block and line
// glyphs taken for blanks, runs of blanks made one, empty rows left out.
std::vector<std::string> screenLines(const Screen& screen);

// The part of a frame event that brings a viewer who was last sent
// `shown` (nothing yet when null) to the meaning of `now`, at `sentAt`:
// nothing when the meaning is the same or unknown, "|s:STARS" when only
// the clock's stars moved, otherwise "|d:" and the whole description as
// one JSON object:
//   {"kind":"text|round|timeup|lastboard|scores|totals","round":N,
//    "faces":[16 texts],"clock":{"stars":N,"elapsed":MS,"interval":MS},
//    "players":[[INITIALS,TOTAL],...],"prompt":TEXT,"lines":[TEXTS]}
// with "faces", "clock" and "lines" (text screens only) where there are
// any, and no "|" or line end inside.
std::string descriptionPart(const ShareSnapshot& now, const ShareSnapshot* shown, Instant sentAt);

}  // namespace lexumo
