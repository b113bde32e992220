#include <zlib.h>
#include "screens/art.h"
#include "players/roster.h"
#include "../console/base.h"
