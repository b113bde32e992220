#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "code_location.h"
#include "platform.h"
#include "random.h"
#include "screen.h"
#include "ticker.h"

namespace lexumo {

constexpr int MAX_LINE_LENGTH = 255;
constexpr std::size_t TYPE_AHEAD_LIMIT = 65536;  // keys held before more are dropped

// The PC-style text console: screen, keyboard, bell, line entry, the time of
// day, the ticker and the random generator. Every screen of the game works
// through it alone, so every screen runs unchanged on the headless twin.
class Console {
public:
    explicit Console(Platform& platform);

    // Text screen.
    void clearScreen();
    void setTextWidth(int width);
    void moveCursor(int row, int column);
    void setColors(int foreground, std::optional<int> background = {},
                   std::optional<int> border = {});
    void putText(std::string_view text);
    void putLine(std::string_view text = {});
    void putNumber(float value, bool lineEnd);
    void putSpaces(int count);
    void ringBell();

    // What the screen means, for front ends that show it in another form
    // than its cells. Each screen marks the step of the game it is at; the
    // describer the game gives adds what that step means. Nothing drawn
    // changes.
    void markStep(ScreenKind kind, int player = 0);
    void describeWith(ScreenDescriber describer);
    const ScreenDescription& description();

    // Keyboard and line entry.
    std::string pollKey();
    std::string readLine(std::string_view prompt);
    float readNumber(std::string_view prompt);

    // Waiting. `idle` shows the screen and blocks until a key arrives, the
    // ticker needs attention or the deadline passes; it reads no key.
    void idle(std::optional<Instant> deadline = {});
    // Waits `length` without reading a key; keys typed meanwhile stay queued.
    void pause(Duration length);

    // Clock, ticker and random numbers.
    std::string clockText();
    float secondsSinceMidnight();
    void startTicker(int seconds, std::function<void()> handler);
    void stopTicker();
    void checkEvents();
    void seedRandom(double v) { generator_.seedRandom(v); }
    float nextRandom() { return random_->nextRandom(); }
    void useRandom(RandomSource& source) { random_ = &source; }
    const Generator& generator() const { return generator_; }

    // Files.
    FileOutcome replaceFile(const std::string& name, std::string_view bytes) {
        return platform_.replaceFile(name, bytes);
    }

    // Ending.
    [[noreturn]] void endProgram();
    // `reason`: what the system said about a failed file operation.
    [[noreturn]] void reportFatalError(
        std::string_view message,
        CodeLocation where = CodeLocation::current(),
        std::string_view reason = {});

    // What the console holds, for renderers and tests.
    const Screen& screen() const { return screen_; }
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }
    int width() const { return screen_.width; }
    int foreground() const { return foreground_; }
    int background() const { return background_; }
    int border() const { return screen_.border; }
    std::size_t keysWaiting() const { return typeAhead_.size(); }
    Platform& platform() { return platform_; }

private:
    void lineEnd();
    void putChar(unsigned char ch);
    void takeKeys(std::vector<std::string>& arrived);
    // Writes the prompt and "? ", then reads one edited line.
    std::string enterLine(std::string_view prompt, LineKind kind);
    View view();
    void redescribe() { described_ = false; }
    [[noreturn]] void breakProgram();
    [[noreturn]] void endWithReport(int status, std::string reason = {});

    Platform& platform_;
    Screen screen_;
    int startWidth_ = WIDE_COLUMNS;
    int row_ = 1;
    int column_ = 1;
    int foreground_ = 7;
    int background_ = 0;
    LineKind lineEntry_ = LineKind::none;
    std::deque<std::string> typeAhead_;
    Ticker ticker_;
    ScreenStep step_;
    ScreenDescriber describer_;
    ScreenDescription description_;
    bool described_ = false;            // description_ holds the screen and step as they are
    std::optional<std::string> typed_;  // the line being entered, as far as it is typed
    std::string report_;                // the fatal report's message
    Generator generator_;
    RandomSource* random_ = &generator_;
};

// Repeats moveCursor(row, column) and pollKey until a key comes, idling
// between polls; returns the key.
std::string waitKey(Console& console, int row, int column);

}  // namespace lexumo
