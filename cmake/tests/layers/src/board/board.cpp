#include <curses.h>
#include <unistd.h>
#include "board/board.h"
#include "clock/clock.h"
#include "console/base.h"
#include "records/record.h"
