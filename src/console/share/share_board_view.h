#pragma once

#include <string_view>

namespace lexumo {

// The board view: the page's second way of showing the console, built from
// what the screen means rather than its cells, in large text that follows
// the phone's text size, with a live region that reads the game aloud.
// The page's markup, script and style each take their part.
std::string_view boardViewMarkup();
std::string_view boardViewScript();
std::string_view boardViewStyle();

}  // namespace lexumo
