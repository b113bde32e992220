#include <gtest/gtest.h>

#include <set>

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

TEST(ImageScale, FourThreeAreaLargestThatFitsCentred) {
    const struct {
        int width, height;
        bool integerOnly;
        PixelRect area;
    } cases[] = {
        {1280, 800, false, {107, 0, 1066, 800}},
        {1920, 1080, false, {240, 0, 1440, 1080}},
        {800, 1000, false, {0, 200, 800, 600}},
        {640, 480, false, {0, 0, 640, 480}},
        {1440, 800, true, {0, 0, 1440, 800}},     // 2 x 2
        {1920, 1080, true, {240, 140, 1440, 800}}, // 2 x 2: 2 x 3 would not fit
        {1280, 800, true, {280, 0, 720, 800}},     // 1 x 2: no width of 2 fits
        {3840, 2160, true, {480, 80, 2880, 2000}},  // 4 x 5
        {600, 300, true, {100, 0, 400, 300}},     // smaller than the image: smooth
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(scaleMap(c.width, c.height, c.integerOnly).area, c.area);
    }
}

TEST(ImageScale, WholeNumberScalesRepeatEveryPixelExactly) {
    const TextImage image = checkered();
    for (auto [width, height] : {std::pair{1440, 800}, std::pair{1920, 1080}, std::pair{3840, 2160}, std::pair{720, 400}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const ScaleMap map = scaleMap(width, height, true);
        const int kx = map.area.width / IMAGE_WIDTH;
        const int ky = map.area.height / IMAGE_HEIGHT;
        ASSERT_EQ(map.area.width, kx * IMAGE_WIDTH);
        ASSERT_EQ(map.area.height, ky * IMAGE_HEIGHT);
        const auto pixels = scaled(map, image, width, height);
        int wrong = 0;
        for (int y = 0; y < map.area.height; ++y) {
            for (int x = 0; x < map.area.width; ++x) {
                const std::uint32_t want = paletteRgb(image.at(x / kx, y / ky));
                wrong += pixels[static_cast<std::size_t>((map.area.y + y) * width + map.area.x + x)] != want;
            }
        }
        EXPECT_EQ(wrong, 0);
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
