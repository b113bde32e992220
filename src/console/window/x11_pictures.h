#pragma once

#include <SDL2/SDL_rect.h>
#include <SDL2/SDL_video.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

struct _XDisplay;
struct _XGC;

namespace lexumo {

// Pictures the X server keeps beside the window, so that showing one again
// costs the program a request instead of its pixels: each holds the pixels
// of some rectangles of the window, in a pixmap as large as their bounds,
// but for rectangles of one colour, which are filled.
// Only under X and for 0x00RRGGBB pixels of the window's depth; elsewhere
// nothing is kept. Apart from the window, since the X headers define names
// that clash with ordinary code.
class X11Pictures {
public:
    static constexpr int COUNT = 4;

    explicit X11Pictures(SDL_Window* window);
    ~X11Pictures();
    X11Pictures(const X11Pictures&) = delete;
    X11Pictures& operator=(const X11Pictures&) = delete;

    bool available() const { return display_ != nullptr; }

    // Picture `slot` becomes `rects` of `pixels` (0x00RRGGBB, `pitch`
    // pixels to a row, as large as the window).
    void keep(int slot, const std::vector<SDL_Rect>& rects, std::uint32_t* pixels, int width, int height, int pitch);

    // Shows picture `slot` in the window; false unless it holds just `rects`.
    bool show(int slot, const std::vector<SDL_Rect>& rects);

    void forgetAll();

private:
    struct Picture {
        bool kept = false;
        unsigned long pixmap = 0;  // 0 when every rectangle is of one colour
        SDL_Rect bounds{};
        std::vector<SDL_Rect> rects;
        std::vector<std::optional<std::uint32_t>> colours;  // each rectangle's one colour
    };
    void forget(Picture& picture);

    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    _XGC* gc_ = nullptr;
    int depth_ = 0;
    std::array<Picture, COUNT> pictures_;
};

}  // namespace lexumo
