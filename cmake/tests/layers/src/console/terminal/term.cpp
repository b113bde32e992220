#include <ncurses.h>
#include <signal.h>
#include "console/base.h"
