#include "screens/art.h"
#include "../console/base.h"
