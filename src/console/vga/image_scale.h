#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "text_image.h"

namespace lexumo {

// The text mode's pixels are 1.35 times as tall as wide: 720 x 400 fills
// a 4:3 screen.
constexpr int SHOWN_ASPECT_WIDTH = 4;
constexpr int SHOWN_ASPECT_HEIGHT = 3;
// The border (the VGA's overscan) stands around the image on every side,
// as deep as this many of the image's scan lines: one text row.
constexpr int BORDER_LINES = CELL_HEIGHT;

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

// The largest 4:3 area that fits a window of `width` x `height` pixels
// with the border all round, centred, scaled sharp: each image pixel fills
// the window pixels it covers whole, and a window pixel across the edge of
// two blends them by their share, so a blended band is one window pixel
// wide. With `wholeLines` every scan line is the same whole number of
// window rows (the largest that fits with the border) and the width is
// 4:3 of that height, scaled sharp; a window too small for one row a line
// is scaled as without.
ScaleMap scaleMap(int width, int height, bool wholeLines);

// The size of a window that shows an image `height` pixels tall in 4:3
// with its border.
std::pair<int, int> framedSize(int height);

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
