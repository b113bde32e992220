#include "x11_connection.h"

#include <SDL2/SDL_syswm.h>
#include <unistd.h>

#include <csignal>

namespace lexumo {
namespace {

volatile std::sig_atomic_t errorCame = 0;

int onXError(Display*, XErrorEvent*) {
    errorCame = 1;
    return 0;
}

// Xlib ends the program when this returns: standard error gets one line
// and the status is a hang-up's. The standings on disk are whole, as they
// are at every moment; nothing else is left to hand back.
int onConnectionLost(Display*) {
    constexpr char LINE[] = "lexumo91: the connection to the display was lost\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, LINE, sizeof LINE - 1);
    _exit(128 + SIGHUP);
}

}  // namespace

int watchX11Connection(SDL_Window* window) {
    SDL_SysWMinfo system;
    SDL_VERSION(&system.version);
    if (SDL_GetWindowWMInfo(window, &system) != SDL_TRUE || system.subsystem != SDL_SYSWM_X11) {
        return -1;
    }
    errorCame = 0;
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onConnectionLost);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return ConnectionNumber(system.info.x11.display);
}

// The window's X window as it is now: SDL makes a new one for a renderer
// of its own, and the old one's end is no loss.
bool x11WindowLost(const SDL_Event& event, SDL_Window* window) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type != DestroyNotify) return false;
    SDL_SysWMinfo system;
    SDL_VERSION(&system.version);
    return SDL_GetWindowWMInfo(window, &system) == SDL_TRUE && x.xdestroywindow.window == system.info.x11.window;
}

bool x11WindowLost() {
    return errorCame != 0;
}

}  // namespace lexumo
