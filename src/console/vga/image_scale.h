#pragma once

#include <cstdint>
#include <vector>

#include "text_image.h"

namespace lexumo {

// The text mode's pixels are 1.35 times as tall as wide: 720 x 400 fills
// a 4:3 screen.
constexpr int SHOWN_ASPECT_WIDTH = 4;
constexpr int SHOWN_ASPECT_HEIGHT = 3;

// For one window pixel along an axis: the image pixel it shows, and the
// weight out of 256 of the next one blended in (0 at whole-number scales).
struct AxisTap {
    int first;
    int weight;
};

// How the image fills a window: where it stands, and for every window
// pixel of that area which image pixels it shows.
struct ScaleMap {
    PixelRect area;             // in window pixels
    std::vector<AxisTap> columns;  // one for each pixel of area.width
    std::vector<AxisTap> rows;     // one for each pixel of area.height
};

// The largest 4:3 area that fits a window of `width` x `height` pixels,
// centred, scaled sharp: each image pixel fills the window pixels it covers
// whole, and a window pixel across the edge of two blends them by their
// share, so a blended band is one window pixel wide. With `integerOnly` the
// scales are whole numbers (the height's the largest that fits, the
// width's the nearest to 4:3), unless the window is smaller than the image.
ScaleMap scaleMap(int width, int height, bool integerOnly);

// The taps of `target` pixels showing `source` pixels sharply.
std::vector<AxisTap> axisTaps(int source, int target);

// The window pixels that image pixels `imageRect` show in; empty when the
// window shows none of them.
PixelRect windowRect(const ScaleMap& map, const PixelRect& imageRect);

// Writes window pixels `rect` (inside map.area) of `image` as 0x00RRGGBB
// into `pixels`, a window-sized buffer `pitch` pixels to a row.
void scalePixels(const ScaleMap& map, const TextImage& image, const PixelRect& rect,
                 std::uint32_t* pixels, int pitch);

// Palette colour `colour` as 0x00RRGGBB.
std::uint32_t paletteRgb(int colour);

}  // namespace lexumo
