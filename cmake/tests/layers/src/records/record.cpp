#include "records/record.h"
#include "console/base.h"
