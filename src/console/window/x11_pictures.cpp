/*
 * Keeps copies of drawn window rectangles in the X server and puts them back on request. The
 * constructor takes up the display only when the window's pixels can be sent as they are;
 * otherwise display_ stays null, and keep, show and forgetAll do nothing. keep fills a slot from
 * pixels the caller has composed, and show replays it while the same rectangles are asked for.
 * show compares rectangles, not pixels, so the caller must call forgetAll once the kept contents
 * no longer hold.
 */
#include "x11_pictures.h"

#include <SDL2/SDL_hints.h>
#include <SDL2/SDL_syswm.h>

#include <algorithm>

namespace lexumo {
namespace {

// Order counts: the same rectangles in another order are not a match.
bool sameRects(const std::vector<SDL_Rect>& a, const std::vector<SDL_Rect>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const SDL_Rect& p, const SDL_Rect& q) {
        return p.x == q.x && p.y == q.y && p.w == q.w && p.h == q.h;
    });
}

// The colour of every pixel of `r`, if there is one.
std::optional<std::uint32_t> oneColour(const SDL_Rect& r, const std::uint32_t* pixels, int pitch) {
    // Reads a pixel before any test of the size, so r must not be empty; WindowPlatform::draw
    // drops empty rectangles beforehand.
    const std::uint32_t first = pixels[static_cast<std::ptrdiff_t>(r.y) * pitch + r.x];
    for (int y = r.y; y < r.y + r.h; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch + r.x;
        if (std::any_of(row, row + r.w, [first](std::uint32_t pixel) { return pixel != first; })) return std::nullopt;
    }
    return first;
}

}  // namespace

// Only over SDL's plain framebuffer, whose pixels go straight to the
// window: a renderer's draws its own. The copies make no expose events:
// the pictures are whole.
X11Pictures::X11Pictures(SDL_Window* window) {
    if (SDL_GetHintBoolean(SDL_HINT_FRAMEBUFFER_ACCELERATION, SDL_FALSE) == SDL_TRUE) return;
    SDL_SysWMinfo system;
    SDL_VERSION(&system.version);
    if (SDL_GetWindowWMInfo(window, &system) != SDL_TRUE || system.subsystem != SDL_SYSWM_X11) return;
    Display* display = system.info.x11.display;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, system.info.x11.window, &attributes) == 0 || attributes.depth != 24 ||
        attributes.visual->red_mask != 0xFF0000 || attributes.visual->blue_mask != 0xFF) {
        return;
    }
    display_ = display;
    window_ = system.info.x11.window;
    depth_ = attributes.depth;
    XGCValues values{};
    values.graphics_exposures = False;
    gc_ = XCreateGC(display_, window_, GCGraphicsExposures, &values);
}

// The display must still be open here, so WindowPlatform resets this object before it has SDL
// destroy the window.
X11Pictures::~X11Pictures() {
    if (display_ == nullptr) return;
    forgetAll();
    XFreeGC(display_, gc_);
}

void X11Pictures::forget(Picture& picture) {
    if (picture.pixmap != 0) XFreePixmap(display_, picture.pixmap);
    picture = {};
}

void X11Pictures::forgetAll() {
    if (display_ == nullptr) return;
    for (Picture& picture : pictures_) forget(picture);
}

// The pixels go as a plain image, once for each picture; the pixmap keeps
// them in the server. A rectangle of one colour is only noted: filling
// costs the server less than a copy, which reads as much as it writes.
void X11Pictures::keep(int slot, const std::vector<SDL_Rect>& rects, std::uint32_t* pixels, int width, int height,
                       int pitch) {
    if (display_ == nullptr) return;
    Picture& picture = pictures_[static_cast<std::size_t>(slot)];
    // Frees the old pixmap, which the server would otherwise go on holding, and empties the
    // colours, which are appended to below.
    forget(picture);
    picture.kept = true;
    picture.rects = rects;
    std::vector<SDL_Rect> copied;
    for (const SDL_Rect& r : rects) {
        picture.colours.push_back(oneColour(r, pixels, pitch));
        if (!picture.colours.back()) copied.push_back(r);
    }
    if (copied.empty()) return;
    picture.bounds = copied.front();
    // Rectangles of 30x8 at (10, 20) and 10x16 at (60, 20) give bounds of 60x16 at (10, 20); the
    // second then lies at (50, 0) in the pixmap, and show subtracts the same offset to find it.
    for (const SDL_Rect& r : copied) SDL_UnionRect(&picture.bounds, &r, &picture.bounds);
    picture.pixmap = XCreatePixmap(display_, window_, static_cast<unsigned>(picture.bounds.w),
                                   static_cast<unsigned>(picture.bounds.h), static_cast<unsigned>(depth_));
    // Describes the caller's whole buffer in place, so that r.x and r.y serve as source offsets.
    // It only borrows the pixels and must not go to XDestroyImage, which would free them.
    XImage image{};
    image.width = width;
    image.height = height;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(pixels);
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = depth_;
    image.bytes_per_line = pitch * 4;
    image.bits_per_pixel = 32;
    image.red_mask = 0xFF0000;
    image.green_mask = 0xFF00;
    image.blue_mask = 0xFF;
    XInitImage(&image);
    for (const SDL_Rect& r : copied) {
        XPutImage(display_, picture.pixmap, gc_, &image, r.x, r.y, r.x - picture.bounds.x, r.y - picture.bounds.y,
                  static_cast<unsigned>(r.w), static_cast<unsigned>(r.h));
    }
}

bool X11Pictures::show(int slot, const std::vector<SDL_Rect>& rects) {
    if (display_ == nullptr) return false;
    const Picture& picture = pictures_[static_cast<std::size_t>(slot)];
    if (!picture.kept || !sameRects(picture.rects, rects)) return false;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const SDL_Rect& r = rects[i];
        if (const std::optional<std::uint32_t> colour = picture.colours[i]) {
            // The foreground matters to fills only, so changing it leaves the copies as they are.
            XSetForeground(display_, gc_, *colour);
            XFillRectangle(display_, window_, gc_, r.x, r.y, static_cast<unsigned>(r.w), static_cast<unsigned>(r.h));
        } else {
            XCopyArea(display_, picture.pixmap, window_, gc_, r.x - picture.bounds.x, r.y - picture.bounds.y,
                      static_cast<unsigned>(r.w), static_cast<unsigned>(r.h), r.x, r.y);
        }
    }
    // Xlib buffers requests; without the flush the picture could wait there until some later call.
    XFlush(display_);
    return true;
}

}  // namespace lexumo
