#pragma once
#include <microhttpd.h>
#include "players/roster.h"
