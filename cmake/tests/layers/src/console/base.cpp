#include <unistd.h>
#include "console/base.h"
#include "board/board.h"
