#include <ncurses.h>
#include "console/base.h"
