#include "console/base.h"
