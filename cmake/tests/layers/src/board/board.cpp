#include <curses.h>
#include "board/board.h"
#include "console/base.h"
#include "players/roster.h"
