#include "window_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <thread>
#include <utility>

#include "console/program_end.h"
#include "console/time_of_day.h"
#include "window_keys.h"
#include "x11_connection.h"

namespace lexumo {
namespace {

constexpr char TITLE[] = "LEXUMO 91";
// Another program destroyed the window: a hang-up, told in one line.
constexpr char WINDOW_LOST[] = "the window was destroyed by another program";
// The window opens with the image at one and a half times its 4:3 size
// and its border round it, or smaller on a smaller screen.
constexpr int OPENING_IMAGE_HEIGHT = 810;
// The sound device is let go this long after the last bell has sounded, so
// an idle program has no audio thread waking it.
constexpr Duration SOUND_LINGER = std::chrono::milliseconds(500);

// The opening size: the framed image, shrunk in its shape to 90 % of a
// smaller screen.
SDL_Point openingSize() {
    const auto [width, height] = framedSize(OPENING_IMAGE_HEIGHT);
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
        return {width, height};
    }
    const double shrink = std::min({1.0, 0.9 * usable.w / width, 0.9 * usable.h / height});
    return {static_cast<int>(width * shrink), static_cast<int>(height * shrink)};
}

// The window systems to try: X11 where DISPLAY names a server, Wayland
// where its socket may be found; never an off-screen stand-in. A driver
// named in SDL_VIDEODRIVER is taken as it is.
std::string displayDrivers() {
    if (const char* named = std::getenv("SDL_VIDEODRIVER"); named && *named) return named;
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    std::string drivers;
    if (set("DISPLAY")) drivers = "x11";
    if (set("WAYLAND_DISPLAY") || set("XDG_RUNTIME_DIR")) drivers += drivers.empty() ? "wayland" : ",wayland";
    return drivers;
}

// Runs `step` with standard error sent to nowhere: the sound libraries
// report a machine without a sound card there, line after line, while a
// missing bell is no news to the players.
template <typename Step>
auto withoutErrorOutput(Step step) {
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && nowhere >= 0) dup2(nowhere, STDERR_FILENO);
    if (nowhere >= 0) close(nowhere);
    auto result = step();
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    return result;
}

SDL_Rect sdlRect(const PixelRect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

}  // namespace

// The plain framebuffer, not one behind a renderer: under X it sends only
// the rectangles that changed, and costs the X server far less.
WindowPlatform::WindowPlatform(WindowSettings settings)
    : settings_(std::move(settings)), presenter_(settings_.font, Clock::now()) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    const std::string drivers = displayDrivers();
    if (drivers.empty()) {
        throw NoDisplay("no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set");
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        const std::string error = SDL_GetError();
        SDL_Quit();
        throw NoDisplay("no display to open the window on: " + error);
    }
    const SDL_Point size = openingSize();
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         (settings_.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ = SDL_CreateWindow(TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
    if (window_ == nullptr) {
        const std::string error = SDL_GetError();
        SDL_Quit();
        throw NoDisplay("cannot open the window: " + error);
    }
    SDL_SetWindowMinimumSize(window_, 160, 120);
    xConnection_ = watchX11Connection(window_);
    turns_.emplace(window_);
    signals_.emplace(ENDING_SIGNALS);
}

// A window another program destroyed is left as it is: SDL would wait
// for the server's word that it is hidden, which never comes.
WindowPlatform::~WindowPlatform() {
    turns_.reset();
    if (sound_ != 0) {
        SDL_CloseAudioDevice(sound_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (!windowLost_) {
        SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    signals_.reset();
}

Instant WindowPlatform::now() {
    return Clock::now();
}

int WindowPlatform::hundredthsSinceMidnight() {
    return localHundredthsSinceMidnight();
}

// Keys that arrive while the game only shows are kept for its next wait.
void WindowPlatform::show(const View& view) {
    takeEvents(arrived_);
    draw(view);
}

void WindowPlatform::wait(const View& view, std::optional<Instant> deadline,
                          std::vector<std::string>& keys) {
    const std::size_t before = keys.size();
    std::move(arrived_.begin(), arrived_.end(), std::back_inserter(keys));
    arrived_.clear();
    for (;;) {
        if (const int signal = signals_->endSignal(); signal != 0) {
            throw ProgramEnd{128 + signal};
        }
        takeEvents(keys);
        draw(view);
        closeSoundWhenQuiet();
        if (keys.size() > before || (deadline && now() >= *deadline)) {
            return;
        }
        sleepUntil(wakeTime(view, deadline), keys);
    }
}

// The first moment something is due besides input: the presenter's, or
// the sound device's release.
std::optional<Instant> WindowPlatform::wakeTime(const View& view, std::optional<Instant> deadline) {
    std::optional<Instant> wake = presenter_.wakeTime(view, deadline, now());
    if (sound_ != 0) {
        wake = earlier(wake, bellsEnd_ + SOUND_LINGER);
    }
    return wake;
}

// Under X the wait is a poll of the connection to the server beside the
// wake-up timer and the signals; SDL's own event wait counts whole
// milliseconds and wakes itself through a second connection, whose last
// wake-up can reach the server after the window is gone (an X error that
// ends the program). Events that SDL has read already are taken first.
void WindowPlatform::sleepUntil(std::optional<Instant> wake, std::vector<std::string>& keys) {
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        return;
    }
    const auto left = wake ? std::max(*wake - now(), Duration::zero()) : Duration::zero();
    if (xConnection_ >= 0) {
        wakeTimer_.setIn(wake ? std::optional(left) : std::nullopt);
        pollfd watched[] = {{xConnection_, POLLIN, 0},
                            {signals_->wakeDescriptor(), POLLIN, 0},
                            {wakeTimer_.descriptor(), POLLIN, 0}};
        if (ppoll(watched, 3, nullptr, nullptr) > 0 && watched[1].revents != 0) {
            signals_->drainWakes();
        }
        return;
    }
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, wake ? static_cast<int>(std::min<long long>(ms, 86'400'000)) : -1) != 0) {
        takeEvent(event, keys);
    }
}

void WindowPlatform::takeEvents(std::vector<std::string>& keys) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        takeEvent(event, keys);
    }
    if (x11WindowLost()) loseWindow();
}

void WindowPlatform::loseWindow() {
    windowLost_ = true;
    throw ProgramEnd{EXIT_WINDOW_CLOSED, WINDOW_LOST};
}

void WindowPlatform::takeEvent(const SDL_Event& event, std::vector<std::string>& keys) {
    switch (event.type) {
    case SDL_QUIT:
        throw ProgramEnd{signals_->endSignal() != 0 ? 128 + signals_->endSignal() : EXIT_WINDOW_CLOSED};
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            throw ProgramEnd{EXIT_WINDOW_CLOSED};
        }
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            exposed_ = true;
        }
        break;
    case SDL_KEYDOWN:
        takeKey(event.key, keys);
        break;
    case SDL_SYSWMEVENT:
        if (x11WindowLost(event, window_)) loseWindow();
        break;
    case SDL_TEXTINPUT:
        // Alt with a letter also comes as the plain letter's text.
        if (!std::exchange(altText_, false)) {
            for (std::string& key : textKeys(event.text.text)) keys.push_back(std::move(key));
        }
        break;
    default:
        break;
    }
}

void WindowPlatform::takeKey(const SDL_KeyboardEvent& key, std::vector<std::string>& keys) {
    const WindowKey meaning = windowKey(key.keysym.sym, key.keysym.mod);
    altText_ = false;
    switch (meaning.role) {
    case KeyRole::FullScreen:
        if (key.repeat == 0) toggleFullScreen();
        break;
    case KeyRole::Game:
        keys.push_back(meaning.text);
        altText_ = (key.keysym.mod & KMOD_ALT) != 0 && (key.keysym.mod & KMOD_CTRL) == 0;
        break;
    case KeyRole::Text:
    case KeyRole::None:
        break;
    }
}

void WindowPlatform::toggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Takes the window's size in pixels and its surface; true when the size
// changed, so that all is painted anew.
bool WindowPlatform::fitWindow() {
    surface_ = SDL_GetWindowSurface(window_);
    if (surface_ == nullptr) {
        throw std::runtime_error(std::string("the window has no surface: ") + SDL_GetError());
    }
    direct_ = surface_->format->format == SDL_PIXELFORMAT_RGB888 && surface_->pitch % 4 == 0;
    if (surface_->w == windowWidth_ && surface_->h == windowHeight_) {
        return false;
    }
    windowWidth_ = surface_->w;
    windowHeight_ = surface_->h;
    map_ = scaleMap(windowWidth_, windowHeight_, settings_.integerScale);
    frame_.assign(direct_ ? 0 : static_cast<std::size_t>(windowWidth_ * windowHeight_), 0);
    return true;
}

// Where the window's pixels are composed: straight in the window's surface
// when it holds 0x00RRGGBB pixels, else in the frame, converted when sent.
WindowPlatform::Canvas WindowPlatform::canvas() {
    if (direct_) {
        return {static_cast<std::uint32_t*>(surface_->pixels), surface_->pitch / 4};
    }
    return {frame_.data(), windowWidth_};
}

// Presents the window pixels that the changed cells reach, one rectangle
// for each run of changed cells in a row.
void WindowPlatform::draw(const View& view) {
    const bool resized = fitWindow() || std::exchange(exposed_, false);
    const VgaFrame frame = presenter_.frame(view, now(), resized);
    if (frame.whole) {
        paintAll();
        return;
    }
    std::vector<SDL_Rect> rects;
    for (const PixelRect& run : frame.runs) {
        const SDL_Rect rect = sdlRect(windowRect(map_, run));
        if (rect.w > 0 && rect.h > 0) rects.push_back(rect);
    }
    if (!rects.empty()) paintTurn(rects, frame);
}

// While only the blink phases change, the window takes turns between a few
// pictures: the X server keeps each turn's once it is drawn and shows it
// again at the next such turn, so that the program neither scales nor
// sends those pixels again. The window's surface then lags behind what is
// shown in those rectangles until they are drawn again, or all is painted
// when the window's pixels are lost.
void WindowPlatform::paintTurn(const std::vector<SDL_Rect>& rects, const VgaFrame& frame) {
    if (frame.turn && frame.turnShown && turns_->show(*frame.turn, rects)) return;
    const Canvas target = canvas();
    for (const SDL_Rect& r : rects) {
        scalePixels(map_, presenter_.image(), {r.x, r.y, r.w, r.h}, target.pixels, target.pitch);
    }
    present(rects);
    if (frame.turn) turns_->keep(*frame.turn, rects, target.pixels, windowWidth_, windowHeight_, target.pitch);
}

void WindowPlatform::paintAll() {
    turns_->forgetAll();
    const Canvas target = canvas();
    const std::uint32_t border = paletteRgb(presenter_.border());
    for (int y = 0; y < windowHeight_; ++y) {
        std::fill_n(target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch, windowWidth_, border);
    }
    scalePixels(map_, presenter_.image(), map_.area, target.pixels, target.pitch);
    std::vector<SDL_Rect> rects{SDL_Rect{0, 0, windowWidth_, windowHeight_}};
    present(rects);
}

// Converts the rectangles into the surface's pixel format when they were
// composed apart, and sends them to the display.
void WindowPlatform::present(const std::vector<SDL_Rect>& rects) {
    if (!direct_) {
        for (const SDL_Rect& r : rects) {
            const std::uint32_t* source = frame_.data() + r.y * windowWidth_ + r.x;
            auto* target = static_cast<Uint8*>(surface_->pixels) + r.y * surface_->pitch +
                           r.x * surface_->format->BytesPerPixel;
            SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888, source, windowWidth_ * 4,
                              surface_->format->format, target, surface_->pitch);
        }
    }
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

void WindowPlatform::bell() {
    if (!bells_.handOver(now())) return;
    speaker_.ring();
    bellsEnd_ = std::max(now(), bellsEnd_) + BELL_LENGTH;
    openSound();
}

// Sound is taken up for the bell and let go when it is quiet, so that no
// sound thread wakes an idle program; without a sound device the bell is
// silent and the game goes on.
void WindowPlatform::openSound() {
    if (sound_ != 0 || soundFailed_) return;
    if (withoutErrorOutput([] { return SDL_InitSubSystem(SDL_INIT_AUDIO); }) != 0) {
        soundFailed_ = true;
        return;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = AUDIO_RATE;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = AUDIO_BUFFER_SAMPLES;
    wanted.callback = fillSound;
    wanted.userdata = &speaker_;
    sound_ = withoutErrorOutput([&] { return SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0); });
    if (sound_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        soundFailed_ = true;
        return;
    }
    SDL_PauseAudioDevice(sound_, 0);
}

void WindowPlatform::closeSoundWhenQuiet() {
    if (sound_ != 0 && now() >= bellsEnd_ + SOUND_LINGER && speaker_.quiet()) {
        SDL_CloseAudioDevice(sound_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sound_ = 0;
    }
}

void WindowPlatform::fillSound(void* speaker, Uint8* stream, int length) {
    static_cast<PcSpeaker*>(speaker)->fill(
        {reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / sizeof(std::int16_t)});
}

}  // namespace lexumo
