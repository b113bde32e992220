#pragma once

#include <array>
#include <chrono>
#include <csignal>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/bell_queue.h"
#include "console/key_decoder.h"
#include "console/margin_note.h"
#include "console/platform.h"
#include "console/posix/signal_catcher.h"
#include "console/posix/wake_timer.h"
#include "console/terminal_picture.h"
#include "terminal_output.h"

struct screen;  // the curses SCREEN

namespace lexumo {

// The exit status when the terminal goes away under the program, as if it
// had been hung up.
constexpr int EXIT_TERMINAL_LOST = 128 + SIGHUP;

// Blinking cells are on and off for this long each.
constexpr Duration BLINK_PHASE = std::chrono::milliseconds(250);

// Thrown when the program has no terminal to run on.
struct NoTerminal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws NoTerminal, naming what is missing, when the terminal that TERM
// names is unknown or cannot show a full screen: it must place the cursor
// anywhere, and have an alternate screen or a way to clear.
void requireScreenAbilities();

// A curses session on standard input and output; the terminal is handed
// back as it was when it ends.
class CursesSession {
public:
    CursesSession();
    ~CursesSession();
    CursesSession(const CursesSession&) = delete;
    CursesSession& operator=(const CursesSession&) = delete;

    // Hands the terminal back for a while, as at the end.
    void leave();
    // Takes the terminal again with the modes curses set; the next update
    // repaints what was shown.
    void reenter();

private:
    ::screen* screen_;
};

// The console on the real terminal through curses: draws the screen with
// code page 437 glyphs in the PC palette, blinks blinking cells itself,
// decodes key bytes read straight from the terminal, and never spins.
class TerminalPlatform final : public Platform {
public:
    // Throws NoTerminal when standard input or output is no terminal.
    TerminalPlatform();
    ~TerminalPlatform() override;
    TerminalPlatform(const TerminalPlatform&) = delete;
    TerminalPlatform& operator=(const TerminalPlatform&) = delete;

    Instant now() override;
    int hundredthsSinceMidnight() override;
    void wait(const View& view, std::optional<Instant> deadline,
              std::vector<std::string>& keys) override;
    void show(const View& view) override;
    void bell() override;

    // Keeps `note` in the margin right of the image wherever it fits.
    void setMarginNote(MarginNote note);

private:
    void setUpColours();
    void setUpGlyphs();
    void takeSignals();
    void suspendSession();
    void resumeSession();
    void resize();
    void ringDueBells();
    std::vector<int> composeChangedRows(const View& view, bool blink, const TermArea& area);
    bool repeatTurn(bool blink);
    void keepTurn(bool blink, const TerminalOutput::State& before);
    void takeTurnsPicture();
    void draw(const View& view);
    bool drawChanges(const TermPicture& picture, int row, int left, int right);
    void handBack();
    void placeCursor(const TermPicture& picture);
    bool blinkOn(Instant at) const;
    std::optional<Instant> wakeTime(std::optional<Instant> deadline) const;
    void sleepUntil(std::optional<Instant> wake, std::vector<std::string>& keys);
    void readInput(std::vector<std::string>& keys);

    std::optional<SignalCatcher> signals_;  // in place before curses starts
    std::optional<CursesSession> session_;
    ColourMode colourMode_ = ColourMode::None;
    bool utf8_ = false;
    std::array<char32_t, 256> glyphs_{};         // what shows each character
    std::array<bool, 256> lineDrawing_{};        // glyph taken from the line-drawing set
    int rows_ = 0;
    int columns_ = 0;
    std::vector<TermCell> shown_;                // what the terminal shows
    std::optional<TermPosition> shownCursor_;   // where the terminal's cursor was put
    bool cursorShown_ = false;
    bool cursorHides_ = false;                   // the terminal can hide its cursor
    struct DrawnView {
        Screen screen;
        int cursorRow;
        int cursorColumn;
        bool cursorVisible;
        bool blinkOn;
        bool blinking;                 // some cell blinks
        std::optional<TermArea> area;  // none: the notice
    };
    std::optional<DrawnView> drawn_;             // the view the terminal shows
    // What turning to a blink phase sent while the view stayed as it is, to
    // be sent again at the next such turn when it finds the terminal in the
    // same state: a blinking screen costs a write, not a picture.
    struct BlinkTurn {
        TerminalOutput::State before;
        TerminalOutput::State after;
        std::string bytes;
        TermPicture picture;
        std::vector<TermCell> shown;
    };
    std::array<std::optional<BlinkTurn>, 2> blinkTurns_;  // by the phase turned to
    std::optional<int> turnShown_;  // the kept turn the terminal shows, not yet in picture_ and shown_
    TermPicture picture_{};                      // the picture of drawn_
    Instant blinkStart_;
    KeyDecoder decoder_;
    Instant lastByte_{};
    bool suspendKeyTyped_ = false;
    BellQueue bells_;
    MarginNote marginNote_;
    WakeTimer wakeTimer_;
    std::optional<TerminalOutput> output_;       // after curses has set the terminal up
};

}  // namespace lexumo
