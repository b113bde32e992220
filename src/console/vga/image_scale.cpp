#include "image_scale.h"

#include <algorithm>
#include <cmath>

#include "vga_palette.h"

namespace lexumo {
namespace {

// The largest 4:3 rectangle inside width x height, centred.
PixelRect fourThreeArea(int width, int height) {
    int w = width;
    int h = width * SHOWN_ASPECT_HEIGHT / SHOWN_ASPECT_WIDTH;
    if (h > height) {
        h = height;
        w = height * SHOWN_ASPECT_WIDTH / SHOWN_ASPECT_HEIGHT;
    }
    return {(width - w) / 2, (height - h) / 2, w, h};
}

// Whole-number scales: the height's the largest that fits; the width's the
// one whose pixel shape comes nearest to 1.35.
PixelRect wholeNumberArea(int width, int height) {
    const int scaleY = height / IMAGE_HEIGHT;
    const double shape = static_cast<double>(IMAGE_WIDTH * SHOWN_ASPECT_HEIGHT) /
                         (IMAGE_HEIGHT * SHOWN_ASPECT_WIDTH);
    int scaleX = 1;
    for (int k = 2; k <= width / IMAGE_WIDTH; ++k) {
        auto error = [&](int candidate) { return std::abs(std::log(scaleY / (candidate * shape))); };
        if (error(k) < error(scaleX)) {
            scaleX = k;
        }
    }
    const int w = IMAGE_WIDTH * scaleX;
    const int h = IMAGE_HEIGHT * scaleY;
    return {(width - w) / 2, (height - h) / 2, w, h};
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

ScaleMap scaleMap(int width, int height, bool integerOnly) {
    const bool wholeNumbers = integerOnly && width >= IMAGE_WIDTH && height >= IMAGE_HEIGHT;
    const PixelRect area = wholeNumbers ? wholeNumberArea(width, height) : fourThreeArea(width, height);
    return {area, axisTaps(IMAGE_WIDTH, area.width), axisTaps(IMAGE_HEIGHT, area.height)};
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
