#pragma once

#include <SDL2/SDL_video.h>

namespace lexumo {

// The file descriptor of the window's connection to its X server; -1 when
// the window is not on X. Apart, since the X headers define names such as
// None that clash with ordinary code.
int x11Connection(SDL_Window* window);

}  // namespace lexumo
