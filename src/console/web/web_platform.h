#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/bell_queue.h"
#include "console/bell_tone.h"
#include "console/platform.h"
#include "console/vga/image_scale.h"
#include "console/vga/text_image.h"
#include "console/vga/vga_font.h"
#include "console/vga/vga_presenter.h"
#include "web_keys.h"

namespace lexumo {

// The page sounds the bells handed to it a tone and a gap apart (page.js).
constexpr Duration PAGE_BELL_SPACING = std::chrono::milliseconds(BELL_TONE_MS + BELL_GAP_MS);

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
    void paintAll();
    void paintTurn(const VgaFrame& frame);
    void paint(const PixelRect& rect);
    bool fitCanvas();

    VgaPresenter presenter_;
    BellQueue bells_{PAGE_BELL_SPACING};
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
};

}  // namespace lexumo
