/*
 * Runs the console by polling and full repaints. Each pass of a wait shows the view, takes
 * whatever input is ready and checks the clock; showing composes a picture for the present blink
 * phase and sends it whole if it differs from the last one sent. The constructor puts the terminal
 * into raw mode and the alternate screen, and the destructor undoes both.
 */
#include "naive_platform.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "console/cp437.h"
#include "console/terminal/terminal.h"
#include "console/ticker.h"
#include "console/time_of_day.h"

namespace lexumo::bench {
namespace {

// One tick of the PC's system timer.
const Duration SYSTEM_TICK = systemTickMoment(Instant{}, 1) - Instant{};

bool samePicture(const TermPicture& a, const TermPicture& b) {
    return a.rows == b.rows && a.columns == b.columns && a.cells == b.cells && a.cursor == b.cursor &&
           a.cursorShown == b.cursorShown;
}

std::string colourSequence(const TermCell& cell) {
    return "\x1b[38;5;" + std::to_string(VGA_IN_256_COLOURS[cell.fg & 15]) + ";48;5;" +
           std::to_string(VGA_IN_256_COLOURS[cell.bg & 15]) + "m";
}

std::string moveSequence(int row, int column) {
    // Escape sequences count from 1, so row 0, column 0 becomes 1;1.
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace

NaivePlatform::NaivePlatform(NaiveWait mode, int outputFd) : mode_(mode), outputFd_(outputFd) {
    termios terminal{};
    // Fails when standard input is no terminal; then nothing is saved and the destructor leaves
    // the settings alone.
    if (tcgetattr(STDIN_FILENO, &terminal) == 0) {
        savedTerminal_ = terminal;
        cfmakeraw(&terminal);
        tcsetattr(STDIN_FILENO, TCSANOW, &terminal);
    }
    winsize size{};
    if (ioctl(STDIN_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows_ = size.ws_row;
        columns_ = size.ws_col;
    }
    send("\x1b[?1049h\x1b[?25l");
    blinkStart_ = now();
}

NaivePlatform::~NaivePlatform() {
    send("\x1b[0m\x1b[?25h\x1b[?1049l");
    if (savedTerminal_) {
        tcsetattr(STDIN_FILENO, TCSANOW, &*savedTerminal_);
    }
}

Instant NaivePlatform::now() {
    return Clock::now();
}

int NaivePlatform::hundredthsSinceMidnight() {
    return localHundredthsSinceMidnight();
}

void NaivePlatform::wait(const View& view, std::optional<Instant> deadline,
                         std::vector<std::string>& keys) {
    // Keys already in the list do not end the wait; only growth does, or the deadline if there is
    // one.
    const std::size_t before = keys.size();
    for (;;) {
        show(view);
        readInput(keys);
        const Instant moment = now();
        // Held bytes expire before the check below, so that a key they yield ends the wait in this
        // same pass.
        if (decoder_.holding() && moment - lastByte_ >= ESCAPE_TIMEOUT) {
            decoder_.expire(moment - lastByte_, keys);
        }
        if (keys.size() > before || (deadline && moment >= *deadline)) {
            return;
        }
        if (mode_ == NaiveWait::TickPoll) {
            // The sleep heeds neither keys nor deadline, so either may be noticed about a tick
            // late.
            std::this_thread::sleep_for(SYSTEM_TICK);
        }
    }
}

void NaivePlatform::show(const View& view) {
    // Whole phases since the start, counted by integer division: phase 0 is on, 1 off, 2 on.
    const bool blinkOn = (now() - blinkStart_) / BLINK_PHASE % 2 == 0;
    TermPicture picture = composePicture(view, rows_, columns_, blinkOn);
    if (shown_ && samePicture(*shown_, picture)) {
        return;
    }
    send(repaint(picture));
    shown_ = std::move(picture);
}

std::string NaivePlatform::repaint(const TermPicture& picture) const {
    std::string bytes;
    // Empty at first so that the first cell sets its colours; after that a sequence goes out only
    // where they change, across row ends too.
    std::optional<TermCell> colours;
    for (int row = 0; row < picture.rows; ++row) {
        bytes += moveSequence(row, 0);
        for (int column = 0; column < picture.columns; ++column) {
            const TermCell& cell = picture.at(row, column);
            if (!colours || colours->fg != cell.fg || colours->bg != cell.bg) {
                bytes += colourSequence(cell);
                colours = cell;
            }
            appendUtf8(bytes, cp437ToUnicode(cell.ch));
        }
    }
    if (picture.cursor && picture.cursorShown) {
        bytes += moveSequence(picture.cursor->row, picture.cursor->column) + "\x1b[?25h";
    } else {
        bytes += "\x1b[?25l";
    }
    return bytes;
}

void NaivePlatform::bell() {
    send("\a");
}

void NaivePlatform::readInput(std::vector<std::string>& keys) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    // A timeout of 0 makes poll return at once, so read is reached only with input waiting.
    if (poll(&input, 1, 0) <= 0 || (input.revents & POLLIN) == 0) {
        return;
    }
    char bytes[256];
    const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
    if (count > 0) {
        lastByte_ = now();
        decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(count)), keys);
    }
}

void NaivePlatform::send(const std::string& bytes) const {
    std::size_t done = 0;
    // A write may take only part of the bytes, so each pass resumes at the first unsent one.
    while (done < bytes.size()) {
        const ssize_t written = write(outputFd_, bytes.data() + done, bytes.size() - done);
        if (written <= 0) {
            return;
        }
        done += static_cast<std::size_t>(written);
    }
}

}  // namespace lexumo::bench
