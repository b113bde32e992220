#pragma once
#include <microhttpd.h>
#include "records/record.h"
