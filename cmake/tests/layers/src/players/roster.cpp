#include "players/roster.h"
#include "screens/art.h"
