#pragma once

#include "console/console.h"

namespace lexumo {

void showGetReady(Console& console);

}  // namespace lexumo
