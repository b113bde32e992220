#pragma once

#include "console/vga/vga_font.h"
#include "share_server.h"

namespace lexumo {

// The viewers draw with the window's font and the VGA palette.
ShareLook shareLook(const VgaFont& font);

}  // namespace lexumo
