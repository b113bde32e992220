#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/bell_queue.h"
#include "console/platform.h"
#include "console/vga/image_scale.h"
#include "console/vga/text_image.h"
#include "console/vga/vga_font.h"
#include "web_keys.h"

namespace lexumo {

// The page sounds the bells handed to it this far apart (page.js).
constexpr Duration PAGE_BELL_SPACING = std::chrono::milliseconds(500);

// The console in a browser page: the VGA text mode's picture drawn on the
// page's canvas at its device pixels, keys from the page, the bell through
// Web Audio. A wait suspends the module (Asyncify) until the page hands
// over a key, the canvas changes size or the next deadline's timer fires:
// nothing runs while nothing is due.
class WebPlatform final : public Platform {
public:
    explicit WebPlatform(VgaFont font);
    ~WebPlatform() override;
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    Instant now() override;
    int hundredthsSinceMidnight() override;
    void wait(const View& view, std::optional<Instant> deadline,
              std::vector<std::string>& keys) override;
    void show(const View& view) override;
    void bell() override;
    // In the page's own storage, all or nothing; the bytes are offered for
    // download first. Where the storage refuses them (full, or none in a
    // private window) the page keeps them and the game goes on.
    FileOutcome replaceFile(const std::string& name, std::string_view bytes) override;

    // A key from the page, as its name; false when it means nothing here.
    bool takeKey(std::string_view name, WebModifiers modifiers);

private:
    void describe(const View& view);
    void draw(const View& view);
    void paintAll(const View& view, BlinkPhases phases);
    void paint(const PixelRect& rect);
    void fitCanvas(int width, int height);
    std::optional<Instant> wakeTime(const View& view, std::optional<Instant> deadline) const;

    VgaFont font_;
    Instant start_;
    BellQueue bells_{PAGE_BELL_SPACING};
    TextImage image_;
    CellLooks looks_{};
    int shownWidth_ = 0;  // 0: nothing shown yet, all is painted
    int shownBorder_ = -1;
    LineKind shownLine_ = LineKind::none;
    bool awake_ = false;  // the page is asked to keep the screen on
    int canvasWidth_ = 0;
    int canvasHeight_ = 0;
    ScaleMap map_;
    // The canvas is painted in bands of rows, each scaled apart, so that
    // the module holds one band's pixels however large the screen is.
    std::vector<ScaleMap> bands_;
    std::vector<std::uint32_t> bandPixels_;
    std::deque<std::string> arrived_;
    std::optional<ScreenDescription> described_;  // as the page was last told
    // What the canvas shows but for the blink phase. While only the phase
    // changes, the page keeps each phase's canvas once painted and shows it
    // again.
    struct Content {
        Screen screen;
        int cursorRow;
        int cursorColumn;
        bool cursorVisible;
        bool operator==(const Content&) const = default;
    };
    std::optional<Content> content_;
    BlinkPhases shownPhases_;
    // Kept by phase: 2 for the text's shown phase, 1 for the cursor's.
    std::array<bool, 4> phaseKept_{};
};

}  // namespace lexumo
