#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <csignal>
#include <optional>
#include <stdexcept>
#include <vector>

#include "console/bell_queue.h"
#include "console/platform.h"
#include "console/posix/signal_catcher.h"
#include "console/posix/wake_timer.h"
#include "console/vga/image_scale.h"
#include "console/vga/text_image.h"
#include "console/vga/vga_blink.h"
#include "console/vga/vga_font.h"
#include "pc_speaker.h"

namespace lexumo {

// Closing the window ends the program as a hang-up does.
constexpr int EXIT_WINDOW_CLOSED = 128 + SIGHUP;

// Thrown when no display can be reached to open the window on.
struct NoDisplay : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct WindowSettings {
    VgaFont font;
    bool fullScreen = false;
    bool integerScale = false;
};

// The console in a window of its own: the VGA text mode's picture with its
// font, palette, blink and border, scaled to the window; keys from the
// window system; the bell on the sound device. Draws only what changed and
// sleeps in the event wait until the next thing is due.
class WindowPlatform final : public Platform {
public:
    // Throws NoDisplay.
    explicit WindowPlatform(WindowSettings settings);
    ~WindowPlatform() override;
    WindowPlatform(const WindowPlatform&) = delete;
    WindowPlatform& operator=(const WindowPlatform&) = delete;

    Instant now() override;
    int hundredthsSinceMidnight() override;
    void wait(const View& view, std::optional<Instant> deadline,
              std::vector<std::string>& keys) override;
    void show(const View& view) override;
    void bell() override;

private:
    void takeEvents(std::vector<std::string>& keys);
    void takeEvent(const SDL_Event& event, std::vector<std::string>& keys);
    void takeKey(const SDL_KeyboardEvent& key, std::vector<std::string>& keys);
    [[noreturn]] void loseWindow();
    void toggleFullScreen();
    void draw(const View& view);
    struct Canvas {
        std::uint32_t* pixels;
        int pitch;  // in pixels
    };
    bool fitWindow();
    Canvas canvas();
    void paintAll(const View& view, BlinkPhases blink);
    void paintRects(const std::vector<SDL_Rect>& rects, BlinkPhases blink);
    static void copyRects(const std::vector<SDL_Rect>& rects, std::uint32_t* kept, const Canvas& target,
                          bool toCanvas);
    void present(std::vector<SDL_Rect>& rects);
    std::optional<Instant> wakeTime(const View& view, std::optional<Instant> deadline) const;
    void sleepUntil(std::optional<Instant> wake, std::vector<std::string>& keys);
    void openSound();
    void closeSoundWhenQuiet();
    static void fillSound(void* speaker, Uint8* stream, int length);

    WindowSettings settings_;
    SDL_Window* window_ = nullptr;
    int xConnection_ = -1;  // the X server's connection, under X
    bool windowLost_ = false;  // destroyed by another program
    Instant start_;
    TextImage image_;
    CellLooks looks_{};
    int shownWidth_ = 0;  // 0: nothing shown yet, all is painted
    int shownBorder_ = -1;
    ScaleMap map_;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    SDL_Surface* surface_ = nullptr;    // the window's pixels, SDL's
    bool direct_ = false;               // the surface holds 0x00RRGGBB pixels
    std::vector<std::uint32_t> frame_;  // else the pixels composed apart
    // What the window shows but for the blink phases.
    struct Content {
        Screen screen;
        int cursorRow;
        int cursorColumn;
        bool cursorVisible;
        bool operator==(const Content&) const = default;
    };
    std::optional<Content> content_;
    // A turn of the blink: its phases, the rectangles it repaints and
    // their pixels, row by row.
    struct KeptTurn {
        BlinkPhases blink;
        std::vector<SDL_Rect> rects;
        std::vector<std::uint32_t> pixels;
    };
    std::vector<KeptTurn> kept_;
    std::vector<std::string> arrived_;  // keys taken while showing
    bool altText_ = false;              // the text of an Alt key is still to come
    PcSpeaker speaker_;
    BellQueue bells_{BELL_LENGTH};
    SDL_AudioDeviceID sound_ = 0;
    bool soundFailed_ = false;
    Instant bellsEnd_{};
    std::optional<SignalCatcher> signals_;  // once the window is open
    WakeTimer wakeTimer_;
};

}  // namespace lexumo
