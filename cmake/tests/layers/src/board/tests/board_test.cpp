#include "board/board.h"
#include "console/testing/support.h"
#include "players/roster.h"
