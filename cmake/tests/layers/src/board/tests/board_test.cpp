#include <sys/wait.h>
#include "board/board.h"
#include "console/testing/support.h"
#include "records/record.h"
