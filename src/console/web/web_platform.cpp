#include "web_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "console/description_text.h"
#include "console/screen.h"
#include "console/time_of_day.h"
#include "console/vga/vga_blink.h"

namespace lexumo {
namespace {

// The rows of a band: a 4K screen's band is a megabyte.
constexpr int BAND_ROWS = 64;

WebPlatform* active = nullptr;

// The page's side of the console, in its script (page.js).
EM_JS(int, page_canvas_width, (), { return LexumoPage.canvasWidth(); });
EM_JS(int, page_canvas_height, (), { return LexumoPage.canvasHeight(); });
EM_JS(void, page_fill, (int rgb), { LexumoPage.fill(rgb); });
EM_JS(void, page_paint, (const void* pixels, int pitch, int rows, int top, int x, int y, int width, int height), {
    LexumoPage.paint(HEAPU8, pixels, pitch, rows, top, x, y, width, height);
});
EM_JS(void, page_keep, (int phase), { LexumoPage.keep(phase); });
EM_JS(void, page_restore, (int phase), { LexumoPage.restore(phase); });
EM_JS(void, page_line, (int kind, int cursorBottom), { LexumoPage.line(kind, cursorBottom); });
EM_JS(void, page_bell, (), { LexumoPage.bell(); });
EM_JS(void, page_awake, (int on), { LexumoPage.awake(on); });
EM_JS(int, page_steady, (), { return LexumoPage.steady() ? 1 : 0; });
EM_JS(void, page_describe, (const char* json), { LexumoPage.describe(UTF8ToString(json)); });
// Suspends the module until the page has stored the bytes, or kept them
// itself where its storage refuses them.
EM_JS(void, page_store, (const char* name, const char* bytes, int length), {
    Asyncify.handleSleep(function(wakeUp) {
        LexumoPage.store(UTF8ToString(name), HEAPU8.slice(bytes, bytes + length), wakeUp);
    });
});
// Suspends the module until the page wakes it: a key, a new canvas size,
// or `ms` passing (none when negative).
EM_JS(void, page_sleep, (double ms), {
    Asyncify.handleSleep(function(wakeUp) { LexumoPage.sleep(ms, wakeUp); });
});

// The screens of a round, from the board to the scores: the page keeps the
// device's screen on while one of them is up.
bool keepsScreenOn(const View& view) {
    if (!view.description) return false;
    switch (view.description->kind) {
    case ScreenKind::Round:
    case ScreenKind::TimeUp:
    case ScreenKind::LastBoard:
    case ScreenKind::ScoreEntry:
        return true;
    default:
        return false;
    }
}

// What blinks shows at `sinceStart`; under the page's reduced motion it
// stays lit, the cursor shown.
std::optional<BlinkPhases> blinkingAt(Duration sinceStart) {
    if (page_steady() != 0) return std::nullopt;
    return blinkPhasesAt(sinceStart);
}

// 0x00RRGGBB as a canvas's bytes R, G, B, A.
std::uint32_t canvasPixel(std::uint32_t rgb) {
    return 0xFF000000u | ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
}

}  // namespace

WebPlatform::WebPlatform(VgaFont font) : font_(std::move(font)) {
    active = this;
    start_ = now();
}

WebPlatform::~WebPlatform() { active = nullptr; }

Instant WebPlatform::now() { return Clock::now(); }

int WebPlatform::hundredthsSinceMidnight() { return localHundredthsSinceMidnight(); }

bool WebPlatform::takeKey(std::string_view name, WebModifiers modifiers) {
    WebKey key = webKey(name, modifiers);
    if (key.role != WebKeyRole::Game) return false;
    arrived_.push_back(std::move(key.text));
    return true;
}

void WebPlatform::show(const View& view) {
    describe(view);
    draw(view);
}

void WebPlatform::wait(const View& view, std::optional<Instant> deadline, std::vector<std::string>& keys) {
    describe(view);
    for (;;) {
        draw(view);
        if (!arrived_.empty()) {
            keys.insert(keys.end(), arrived_.begin(), arrived_.end());
            arrived_.clear();
            return;
        }
        if (deadline && now() >= *deadline) return;
        const std::optional<Instant> wake = wakeTime(view, deadline);
        const double ms = wake ? std::chrono::duration<double, std::milli>(*wake - now()).count() : -1.0;
        page_sleep(wake ? std::max(ms, 0.0) : -1.0);
    }
}

// The first moment something is due besides input: the deadline, or the
// next blink phase while anything blinks.
std::optional<Instant> WebPlatform::wakeTime(const View& view, std::optional<Instant> deadline) const {
    const Duration since = Clock::now() - start_;
    if (!blinkingAt(since)) return deadline;
    if (view.cursorVisible) return earlier(deadline, start_ + nextBlinkChange(since, CURSOR_FRAMES));
    if (hasBlinkingCell(view.screen)) return earlier(deadline, start_ + nextBlinkChange(since));
    return deadline;
}

void WebPlatform::bell() {
    if (bells_.handOver(now())) page_bell();
}

// The page's board view, its controls and its voice follow the meaning.
void WebPlatform::describe(const View& view) {
    if (view.description == nullptr || described_ == *view.description) return;
    described_ = *view.description;
    page_describe(descriptionJson(*described_, now()).c_str());
}

FileOutcome WebPlatform::replaceFile(const std::string& name, std::string_view bytes) {
    page_store(name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
    return {};
}

// Redraws the cells whose look changed, one rectangle for each run of
// changed cells in a row; all of it when the canvas, the width or the
// border changed. While only the blink phase changes, the page shows the
// phase's canvas as it kept it.
void WebPlatform::draw(const View& view) {
    if (keepsScreenOn(view) != awake_) {
        awake_ = !awake_;
        page_awake(awake_ ? 1 : 0);
    }
    const BlinkPhases phases = blinkingAt(now() - start_).value_or(BlinkPhases{});
    const int width = view.screen.width;
    const int canvasWidth = page_canvas_width();
    const int canvasHeight = page_canvas_height();
    if (canvasWidth != canvasWidth_ || canvasHeight != canvasHeight_ || width != shownWidth_ ||
        view.screen.border != shownBorder_) {
        fitCanvas(canvasWidth, canvasHeight);
        paintAll(view, phases);
    } else {
        const Content content{view.screen, view.cursorRow, view.cursorColumn, view.cursorVisible};
        const bool blinkOnly = content_ == content && phases != shownPhases_;
        if (content_ != content) {
            content_ = content;
            phaseKept_ = {};
        }
        shownPhases_ = phases;
        const std::size_t phase = (phases.text ? 2 : 0) + (phases.cursor ? 1 : 0);
        const bool fromKept = blinkOnly && phaseKept_[phase];
        for (const PixelRect& run : redrawChanged(image_, font_, view, phases, looks_)) {
            if (!fromKept) paint(windowRect(map_, run));
        }
        if (fromKept) {
            page_restore(static_cast<int>(phase));
        } else if (blinkOnly) {
            page_keep(static_cast<int>(phase));
            phaseKept_[phase] = true;
        }
    }
    // The page keeps the line being entered in sight of its own keyboard:
    // it is told the kind of line and how far down the cursor's cell ends.
    if (view.line != shownLine_ || view.line != LineKind::none) {
        shownLine_ = view.line;
        const int row = std::clamp(view.cursorRow, 1, SCREEN_ROWS);
        const PixelRect cell = windowRect(map_, cellRect(width, row, 1));
        page_line(static_cast<int>(view.line), cell.y + cell.height);
    }
}

void WebPlatform::fitCanvas(int width, int height) {
    canvasWidth_ = width;
    canvasHeight_ = height;
    map_ = scaleMap(width, height, false);
    bands_.clear();
    for (int top = 0; top < map_.area.height; top += BAND_ROWS) {
        const int rows = std::min(BAND_ROWS, map_.area.height - top);
        ScaleMap band{{map_.area.x, 0, map_.area.width, rows},
                      map_.columns,
                      {map_.rows.begin() + top, map_.rows.begin() + top + rows}};
        bands_.push_back(std::move(band));
    }
    bandPixels_.assign(static_cast<std::size_t>(std::max(width, 1) * BAND_ROWS), 0);
}

void WebPlatform::paintAll(const View& view, BlinkPhases phases) {
    shownWidth_ = view.screen.width;
    shownBorder_ = view.screen.border;
    content_ = Content{view.screen, view.cursorRow, view.cursorColumn, view.cursorVisible};
    shownPhases_ = phases;
    phaseKept_ = {};
    drawTextImage(image_, font_, view, phases, looks_);
    page_fill(static_cast<int>(paletteRgb(shownBorder_)));
    paint(map_.area);
}

// Scales canvas pixels `rect` band by band and hands each band's part to
// the page.
void WebPlatform::paint(const PixelRect& rect) {
    if (rect.width <= 0 || rect.height <= 0) return;
    for (std::size_t b = 0; b < bands_.size(); ++b) {
        const int top = map_.area.y + static_cast<int>(b) * BAND_ROWS;
        const ScaleMap& band = bands_[b];
        const int first = std::max(rect.y, top);
        const int end = std::min(rect.y + rect.height, top + band.area.height);
        if (first >= end) continue;
        const PixelRect part{rect.x, first - top, rect.width, end - first};
        scalePixels(band, image_, part, bandPixels_.data(), canvasWidth_);
        for (int y = part.y; y < part.y + part.height; ++y) {
            std::uint32_t* row = bandPixels_.data() + static_cast<std::ptrdiff_t>(y) * canvasWidth_;
            std::transform(row + part.x, row + part.x + part.width, row + part.x, canvasPixel);
        }
        page_paint(bandPixels_.data(), canvasWidth_, band.area.height, top, part.x, part.y, part.width, part.height);
    }
}

}  // namespace lexumo

// The page's calls into the module while the game waits: it writes a
// key's name into the module's buffer and hands it over. 1: the game takes
// it; 2: it asks for full screen; 0: it means nothing here.
namespace {
char keyName[16];
}

extern "C" {

EMSCRIPTEN_KEEPALIVE char* lexumo_key_name() { return keyName; }

EMSCRIPTEN_KEEPALIVE int lexumo_key(int ctrl, int alt, int shift) {
    if (lexumo::active == nullptr) return 0;
    const lexumo::WebModifiers modifiers{ctrl != 0, alt != 0, shift != 0};
    const std::string_view name(keyName);
    if (lexumo::webKey(name, modifiers).role == lexumo::WebKeyRole::FullScreen) return 2;
    return lexumo::active->takeKey(name, modifiers) ? 1 : 0;
}

}
