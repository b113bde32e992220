#include "web_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>

#include "console/description_text.h"
#include "console/time_of_day.h"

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
EM_JS(void, page_restore, (int phase, int x, int y, int width, int height), {
    LexumoPage.restore(phase, x, y, width, height);
});
EM_JS(void, page_line, (int kind), { LexumoPage.line(kind); });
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

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    const int x = std::min(a.x, b.x);
    const int y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
}

// 0x00RRGGBB as a canvas's bytes R, G, B, A.
std::uint32_t canvasPixel(std::uint32_t rgb) {
    return 0xFF000000u | ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
}

}  // namespace

// The page asks once, at the start, whether the picture must hold still.
WebPlatform::WebPlatform(VgaFont font) : presenter_(std::move(font), Clock::now()) {
    active = this;
    presenter_.setSteady(page_steady() != 0);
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
        const std::optional<Instant> wake = presenter_.wakeTime(view, deadline, now());
        const double ms = wake ? std::chrono::duration<double, std::milli>(*wake - now()).count() : -1.0;
        page_sleep(wake ? std::max(ms, 0.0) : -1.0);
    }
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

// Paints the runs of changed cells, or all of it when the canvas, the
// width or the border changed.
void WebPlatform::draw(const View& view) {
    if (keepsScreenOn(view) != awake_) {
        awake_ = !awake_;
        page_awake(awake_ ? 1 : 0);
    }
    const VgaFrame frame = presenter_.frame(view, now(), fitCanvas());
    if (frame.whole) {
        paintAll();
    } else {
        paintTurn(frame);
    }
    // The page keeps the line being entered in sight of its own keyboard.
    if (view.line != shownLine_) {
        shownLine_ = view.line;
        page_line(static_cast<int>(view.line));
    }
}

// A blink turn's canvas is kept by the page the first time it is painted
// with the content; after, the bounds of what the turn changes are shown
// from there.
void WebPlatform::paintTurn(const VgaFrame& frame) {
    if (frame.turn && frame.turnShown) {
        if (frame.runs.empty()) return;
        PixelRect bounds = windowRect(map_, frame.runs.front());
        for (const PixelRect& run : frame.runs) bounds = unite(bounds, windowRect(map_, run));
        page_restore(*frame.turn, bounds.x, bounds.y, bounds.width, bounds.height);
        return;
    }
    for (const PixelRect& run : frame.runs) paint(windowRect(map_, run));
    if (frame.turn) page_keep(*frame.turn);
}

// Takes the canvas's size; true when it changed.
bool WebPlatform::fitCanvas() {
    const int width = page_canvas_width();
    const int height = page_canvas_height();
    if (width == canvasWidth_ && height == canvasHeight_) return false;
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
    return true;
}

void WebPlatform::paintAll() {
    page_fill(static_cast<int>(paletteRgb(presenter_.border())));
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
        scalePixels(band, presenter_.image(), part, bandPixels_.data(), canvasWidth_);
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
