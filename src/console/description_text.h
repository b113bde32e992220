#pragma once

#include <string>
#include <vector>

#include "platform.h"
#include "screen.h"
#include "screen_description.h"

namespace lexumo {

// The rows of a screen read as text, in code page 437: the shade, block
// and line glyphs taken for blanks, runs of blanks made one, empty rows
// left out.
std::vector<std::string> screenLines(const Screen& screen);

// A JSON string of code page 437 text, in UTF-8. Characters below 32 are
// kept as the controls they are (a line end between two lines of a
// prompt), escaped; so is "|", which separates the parts of a share's
// frame event.
std::string jsonText(const std::string& cp437);

// The description as one JSON object, the same text for every front end
// that sends it on, with the clock's "elapsed" taken at `at`:
//   {"kind":K,"round":N,"faces":[16 texts],
//    "clock":{"stars":N,"elapsed":MS,"interval":MS},
//    "players":[[INITIALS,TOTAL],...],"prompt":TEXT,"player":TEXT,
//    "entry":TEXT,"rules":[TEXTS],"message":TEXT,"lines":[TEXTS]}
// K one of "text", "title", "count", "initials", "getready", "round",
// "timeup", "lastboard", "scores", "totals", "final", "error". "players"
// and "prompt" are always there; the other fields only where they hold
// something ("entry" while a line is entered, empty or not). No line end
// and no "|" inside.
std::string descriptionJson(const ScreenDescription& description, Instant at);

}  // namespace lexumo
