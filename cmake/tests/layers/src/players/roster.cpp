#include <X11/Xlib.h>
#include "players/roster.h"
#include "screens/art.h"
