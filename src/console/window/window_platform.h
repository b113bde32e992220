#pragma once

#include <SDL2/SDL.h>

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
#include "console/vga/vga_font.h"
#include "console/vga/vga_presenter.h"
#include "pc_speaker.h"
#include "x11_pictures.h"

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
    void paintAll();
    void paintTurn(const std::vector<SDL_Rect>& rects, const VgaFrame& frame);
    void present(const std::vector<SDL_Rect>& rects);
    std::optional<Instant> wakeTime(const View& view, std::optional<Instant> deadline);
    void sleepUntil(std::optional<Instant> wake, std::vector<std::string>& keys);
    void openSound();
    void closeSoundWhenQuiet();
    static void fillSound(void* speaker, Uint8* stream, int length);

    WindowSettings settings_;
    SDL_Window* window_ = nullptr;
    int xConnection_ = -1;  // the X server's connection, under X
    bool windowLost_ = false;  // destroyed by another program
    VgaPresenter presenter_;
    ScaleMap map_;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    SDL_Surface* surface_ = nullptr;    // the window's pixels, SDL's
    bool direct_ = false;               // the surface holds 0x00RRGGBB pixels
    std::vector<std::uint32_t> frame_;  // else the pixels composed apart
    // The blink turns' pictures, kept by the X server.
    std::optional<X11Pictures> turns_;
    bool exposed_ = false;  // the window's pixels were lost: all is painted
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
