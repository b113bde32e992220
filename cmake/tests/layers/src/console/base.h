#pragma once
#include "console/testing/support.h"
