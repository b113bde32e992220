#include "image_scale.h"

#include <algorithm>
#include <optional>

#include "vga_palette.h"

namespace lexumo {
namespace {

// The border's depth on every side in window pixels for an image `height`
// pixels tall.
int borderDepth(int height) {
    return (height * BORDER_LINES + IMAGE_HEIGHT - 1) / IMAGE_HEIGHT;
}

// The image's width at `height` in the PC's 4:3 shape, to the nearest pixel.
int fourThreeWidth(int height) {
    return (2 * height * SHOWN_ASPECT_WIDTH + SHOWN_ASPECT_HEIGHT) / (2 * SHOWN_ASPECT_HEIGHT);
}

bool fitsWithBorder(int height, int width, int windowWidth, int windowHeight) {
    const int border = borderDepth(height);
    return width + 2 * border <= windowWidth && height + 2 * border <= windowHeight;
}

PixelRect centred(int width, int height, int windowWidth, int windowHeight) {
    return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

// The tallest 4:3 image that fits inside width x height with its border.
PixelRect fourThreeArea(int width, int height) {
    const long long byHeight = static_cast<long long>(height) * IMAGE_HEIGHT / (IMAGE_HEIGHT + 2 * BORDER_LINES);
    const long long byWidth = static_cast<long long>(width) * IMAGE_HEIGHT * SHOWN_ASPECT_HEIGHT /
                              (IMAGE_HEIGHT * SHOWN_ASPECT_WIDTH + 2 * BORDER_LINES * SHOWN_ASPECT_HEIGHT);
    int h = static_cast<int>(std::min(byHeight, byWidth)) + 1;
    while (h > 1 && !fitsWithBorder(h, fourThreeWidth(h), width, height)) --h;
    return centred(fourThreeWidth(h), h, width, height);
}

// Every scan line the same whole number of window rows, the largest that
// fits with the border; the width in 4:3 as the sharp scale gives it.
std::optional<PixelRect> wholeLinesArea(int width, int height) {
    for (int scale = height / IMAGE_HEIGHT; scale >= 1; --scale) {
        const int h = scale * IMAGE_HEIGHT;
        if (fitsWithBorder(h, fourThreeWidth(h), width, height)) return centred(fourThreeWidth(h), h, width, height);
    }
    return std::nullopt;
}

std::uint32_t blend(std::uint32_t a, std::uint32_t b, int weight) {
    if (weight == 0 || a == b) {
        return a;
    }
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xff);
        const int cb = static_cast<int>((b >> shift) & 0xff);
        const int c = (ca * (256 - weight) + cb * weight + 128) >> 8;
        out |= static_cast<std::uint32_t>(c) << shift;
    }
    return out;
}

// The first window pixel along an axis whose taps reach image pixel `at`
// or beyond.
int firstReaching(const std::vector<AxisTap>& taps, int at) {
    const auto it = std::partition_point(taps.begin(), taps.end(), [at](const AxisTap& tap) {
        return tap.first + (tap.weight > 0 ? 1 : 0) < at;
    });
    return static_cast<int>(it - taps.begin());
}

// The window pixel after the last whose taps start before image pixel `end`.
int endBefore(const std::vector<AxisTap>& taps, int end) {
    const auto it = std::partition_point(taps.begin(), taps.end(),
                                         [end](const AxisTap& tap) { return tap.first < end; });
    return static_cast<int>(it - taps.begin());
}

}  // namespace

// Window pixel i covers image pixels [i, i + 1) * source / target, counted
// here in units of 1 / target. Inside one image pixel it shows that pixel;
// across an edge it blends the two by how much of each it covers, so each
// edge blurs one window pixel at most. Smaller than the image, it shows the
// pixel under its centre.
std::vector<AxisTap> axisTaps(int source, int target) {
    std::vector<AxisTap> taps(static_cast<std::size_t>(target));
    const long long s = source;
    const long long t = target;
    for (long long i = 0; i < t; ++i) {
        const long long begin = i * s;
        const long long end = begin + s;
        const long long first = begin / t;
        const long long last = (end - 1) / t;
        AxisTap& tap = taps[static_cast<std::size_t>(i)];
        if (last == first + 1) {
            tap = {static_cast<int>(first), static_cast<int>(((end - last * t) * 256 + s / 2) / s)};
            if (tap.weight >= 256) tap = {static_cast<int>(last), 0};
        } else {
            tap = {static_cast<int>((begin + end) / 2 / t), 0};
        }
    }
    return taps;
}

ScaleMap scaleMap(int width, int height, bool wholeLines) {
    const std::optional<PixelRect> whole = wholeLines ? wholeLinesArea(width, height) : std::nullopt;
    const PixelRect area = whole.value_or(fourThreeArea(width, height));
    return {area, axisTaps(IMAGE_WIDTH, area.width), axisTaps(IMAGE_HEIGHT, area.height)};
}

std::pair<int, int> framedSize(int height) {
    const int border = borderDepth(height);
    return {fourThreeWidth(height) + 2 * border, height + 2 * border};
}

PixelRect windowRect(const ScaleMap& map, const PixelRect& imageRect) {
    const int left = firstReaching(map.columns, imageRect.x);
    const int right = endBefore(map.columns, imageRect.x + imageRect.width);
    const int top = firstReaching(map.rows, imageRect.y);
    const int bottom = endBefore(map.rows, imageRect.y + imageRect.height);
    if (right <= left || bottom <= top) {
        return {map.area.x, map.area.y, 0, 0};
    }
    return {map.area.x + left, map.area.y + top, right - left, bottom - top};
}

// Window rows that show the same image row alike are computed once and
// copied.
void scalePixels(const ScaleMap& map, const TextImage& image, const PixelRect& rect,
                 std::uint32_t* pixels, int pitch) {
    std::uint32_t palette[16];
    for (int c = 0; c < 16; ++c) {
        palette[c] = paletteRgb(c);
    }
    const AxisTap* previous = nullptr;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        const AxisTap& row = map.rows[static_cast<std::size_t>(y - map.area.y)];
        std::uint32_t* out = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
        if (previous != nullptr && previous->first == row.first && previous->weight == row.weight) {
            std::copy_n(out - pitch + rect.x, rect.width, out + rect.x);
            continue;
        }
        previous = &row;
        const int nextRow = std::min(row.first + 1, IMAGE_HEIGHT - 1);
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            const AxisTap column = map.columns[static_cast<std::size_t>(x - map.area.x)];
            const std::uint32_t top = palette[image.at(column.first, row.first)];
            if (column.weight == 0 && row.weight == 0) {
                out[x] = top;
                continue;
            }
            const int nextColumn = std::min(column.first + 1, IMAGE_WIDTH - 1);
            const std::uint32_t upper = blend(top, palette[image.at(nextColumn, row.first)], column.weight);
            if (row.weight == 0) {
                out[x] = upper;
                continue;
            }
            const std::uint32_t lower = blend(palette[image.at(column.first, nextRow)],
                                              palette[image.at(nextColumn, nextRow)], column.weight);
            out[x] = blend(upper, lower, row.weight);
        }
    }
}

std::uint32_t paletteRgb(int colour) {
    const Rgb rgb = VGA_PALETTE[static_cast<std::size_t>(colour)];
    return (static_cast<std::uint32_t>(rgb.r) << 16) | (static_cast<std::uint32_t>(rgb.g) << 8) | rgb.b;
}

}  // namespace lexumo
