#include <gtest/gtest.h>

#include <algorithm>

#include "console/vga/image_scale.h"
#include "console/vga/vga_palette.h"

namespace lexumo {
namespace {

// An image of single-pixel stripes in every colour, so any blending shows.
TextImage checkered() {
    TextImage image;
    for (int y = 0; y < IMAGE_HEIGHT; ++y) {
        for (int x = 0; x < IMAGE_WIDTH; ++x) image.at(x, y) = static_cast<std::uint8_t>((x * 7 + y * 3) % 16);
    }
    return image;
}

std::vector<std::uint32_t> scaled(const ScaleMap& map, const TextImage& image, int width, int height) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height), 0xdeadbeef);
    scalePixels(map, image, map.area, pixels.data(), width);
    return pixels;
}

// The tallest image in 4:3 that leaves the border one text row deep (16
// scan lines scaled) on every side; with whole lines, the tallest whose
// scan lines are the same whole number of rows.
TEST(ImageScale, FourThreeAreaLargestThatFitsCentredInItsBorder) {
    const struct {
        int width, height;
        bool wholeLines;
        PixelRect area;
    } cases[] = {
        {1280, 800, false, {146, 30, 987, 740}},
        {1920, 1080, false, {293, 40, 1333, 1000}},
        {800, 1000, false, {23, 217, 753, 565}},   // the border beside it decides
        {1146, 876, false, {33, 33, 1080, 810}},   // the opening window
        {1280, 800, true, {373, 200, 533, 400}},   // 2 lines a scan line leave no border
        {1920, 1080, true, {426, 140, 1067, 800}},
        {2560, 1440, true, {480, 120, 1600, 1200}},
        {3840, 2160, true, {586, 80, 2667, 2000}},
        {600, 300, true, {116, 12, 368, 276}},     // too small for whole lines: sharp
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(scaleMap(c.width, c.height, c.wholeLines).area, c.area);
    }
}

// Whatever the window's size, the border shows on all four sides, at least
// as deep as the image's scale makes one text row.
TEST(ImageScale, TheBorderShowsOnEverySideInEverySize) {
    for (int width = 160; width <= 4000; width += 37) {
        for (int height = 120; height <= 2200; height += 41) {
            for (const bool wholeLines : {false, true}) {
                const PixelRect a = scaleMap(width, height, wholeLines).area;
                const int depth = (a.height * CELL_HEIGHT + IMAGE_HEIGHT - 1) / IMAGE_HEIGHT;
                const int least = std::min({a.x, a.y, width - a.x - a.width, height - a.y - a.height});
                ASSERT_GE(least, depth) << width << "x" << height << (wholeLines ? " whole lines" : "");
            }
        }
    }
}

// Whole lines: every scan line equally tall, the shape 4:3 within 1 %.
TEST(ImageScale, WholeLinesKeepTheShape) {
    const TextImage image = checkered();
    for (auto [width, height] : {std::pair{1280, 800}, std::pair{1920, 1080}, std::pair{2560, 1440},
                                 std::pair{3840, 2160}, std::pair{864, 432}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const ScaleMap map = scaleMap(width, height, true);
        const int ky = map.area.height / IMAGE_HEIGHT;
        ASSERT_EQ(map.area.height, ky * IMAGE_HEIGHT);
        EXPECT_NEAR(static_cast<double>(map.area.width) / map.area.height, 4.0 / 3.0, 4.0 / 3.0 / 100);
        const auto pixels = scaled(map, image, width, height);
        int wrong = 0;
        for (int y = 0; y < map.area.height; ++y) {
            const std::uint32_t* row = &pixels[static_cast<std::size_t>((map.area.y + y) * width + map.area.x)];
            const std::uint32_t* first = &pixels[static_cast<std::size_t>((map.area.y + y / ky * ky) * width + map.area.x)];
            wrong += !std::equal(row, row + map.area.width, first);
            const AxisTap tap = map.rows[static_cast<std::size_t>(y)];
            wrong += tap.first != y / ky || tap.weight != 0;
        }
        EXPECT_EQ(wrong, 0) << "scan lines not " << ky << " rows each";
    }
}

// Along each axis a window pixel shows one image pixel, or blends two
// neighbours where it straddles their edge: one window pixel at most for
// each edge.
TEST(ImageScale, SmoothScalesBlendABandOfOnePixelAtMost) {
    for (auto [source, target] : {std::pair{720, 1066}, std::pair{400, 800}, std::pair{720, 1440},
                                  std::pair{400, 1080}, std::pair{720, 2000}, std::pair{400, 555}}) {
        SCOPED_TRACE(std::to_string(source) + " to " + std::to_string(target));
        const auto taps = axisTaps(source, target);
        ASSERT_EQ(taps.size(), static_cast<std::size_t>(target));
        const int prescale = target / source;
        std::vector<int> pure(static_cast<std::size_t>(source));
        for (std::size_t i = 0; i < taps.size(); ++i) {
            ASSERT_GE(taps[i].weight, 0);
            ASSERT_LT(taps[i].weight, 256);
            if (i > 0) {
                EXPECT_GE(taps[i].first, taps[i - 1].first);
                EXPECT_LE(taps[i].first, taps[i - 1].first + 1);
                EXPECT_FALSE(taps[i].weight > 0 && taps[i - 1].weight > 0 && taps[i].first == taps[i - 1].first)
                    << "two blends of one edge at " << i;
            }
            if (taps[i].weight == 0) ++pure[static_cast<std::size_t>(taps[i].first)];
        }
        // Each image pixel is shown unblended at least (prescale - 1) times.
        for (int p = 0; p < source; ++p) EXPECT_GE(pure[static_cast<std::size_t>(p)], prescale - 1) << "pixel " << p;
        EXPECT_EQ(taps.front().first, 0);
        EXPECT_EQ(taps.back().first, source - 1);
    }
}

// A change of image pixels changes window pixels inside windowRect alone.
TEST(ImageScale, WindowRectHoldsEveryPixelAChangeReaches) {
    const TextImage before = checkered();
    for (auto [width, height, integerOnly] : {std::tuple{1280, 800, false}, std::tuple{1920, 1080, true},
                                              std::tuple{1000, 700, false}, std::tuple{500, 400, false}}) {
        const ScaleMap map = scaleMap(width, height, integerOnly);
        const auto old = scaled(map, before, width, height);
        for (PixelRect change : {PixelRect{0, 0, 9, 16}, PixelRect{711, 384, 9, 16}, PixelRect{360, 200, 18, 16}}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " cell at " + std::to_string(change.x));
            TextImage after = before;
            for (int y = change.y; y < change.y + change.height; ++y)
                for (int x = change.x; x < change.x + change.width; ++x) after.at(x, y) = 15 - after.at(x, y);
            const auto now = scaled(map, after, width, height);
            const PixelRect rect = windowRect(map, change);
            int outside = 0, inside = 0;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y * width + x);
                    const bool in = x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
                    if (old[i] != now[i]) (in ? inside : outside) += 1;
                }
            }
            EXPECT_EQ(outside, 0);
            EXPECT_GT(inside, 0);
        }
    }
}

}  // namespace
}  // namespace lexumo
