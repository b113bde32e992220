#pragma once

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_video.h>

namespace lexumo {

// The file descriptor of the window's connection to its X server; -1 when
// the window is not on X. From then on an X error, such as one about the
// window after another program destroyed it, is noted for
// x11WindowLost instead of ending the program in Xlib's words, and a lost
// connection ends it at once as a hang-up does, in one line. Apart, since
// the X headers define names such as None that clash with ordinary code.
int watchX11Connection(SDL_Window* window);

// Whether the window has been destroyed by another program: `event` (a
// window system's message) says so, or an X error has come.
bool x11WindowLost(const SDL_Event& event, SDL_Window* window);
bool x11WindowLost();

}  // namespace lexumo
