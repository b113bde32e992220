/*
 * Declares the call that fills a caller's BlockArt in place.
 */
#pragma once

#include "game/records.h"

namespace lexumo {

void buildBlockArt(BlockArt& art);

}  // namespace lexumo
