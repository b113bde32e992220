#pragma once

#include <string>

namespace lexumo {

// The console font the page fetched before it started the module: a PSF
// file as read.
std::string pageFont();

// Tells the page that the game has ended with `status`: it shows the final
// standings and offers a new game.
void pageEnded(int status);

}  // namespace lexumo
