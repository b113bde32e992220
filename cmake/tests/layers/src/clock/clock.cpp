#include <fcntl.h>
#include <dirent.h>
#include "clock/clock.h"
#include "console/terminal/term.h"
