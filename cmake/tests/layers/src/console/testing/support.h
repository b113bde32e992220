#pragma once
#include "console/base.h"
