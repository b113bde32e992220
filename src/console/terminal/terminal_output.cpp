/*
 * Turns cells into bytes for the terminal, which collect in pending_ until flush() writes them.
 * For each cell, put() moves the cursor, switches the rendition and then adds the glyph; moveTo()
 * and setRendition() compare with cursor_ and rendition_ and add bytes only for what differs.
 * Those two must match the state the terminal will be in once the pending bytes arrive, so
 * anything else that writes to it has to be followed by forget(). resize() must come before the
 * first put() or moveTo(), because it sizes moves_.
 */
#include "terminal_output.h"

#include <curses.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>
#include <system_error>

namespace lexumo {
namespace {

// `sequence` without the delays a description may ask for ("$<5>"), which
// only terminals on slow serial lines needed.
std::string withoutPadding(const char* sequence) {
    std::string bytes;
    for (const char* at = sequence; *at != '\0'; ++at) {
        if (at[0] == '$' && at[1] == '<') {
            const char* end = std::strchr(at, '>');
            if (end != nullptr) {
                // The loop's own step then passes the '>', so "ab$<5>c" gives "abc". A "$<" with
                // no '>' after it is kept as text.
                at = end;
                continue;
            }
        }
        bytes += *at;
    }
    return bytes;
}

// tigetstr returns null for a string the terminal lacks and -1 for a name that is no string
// capability.
bool present(const char* sequence) {
    return sequence != nullptr && sequence != reinterpret_cast<char*>(-1);
}

// The sequence of a capability without parameters; empty when the terminal
// has none.
std::string plain(const char* capability) {
    const char* sequence = tigetstr(capability);
    return present(sequence) ? withoutPadding(sequence) : std::string();
}

std::string withParameters(const char* capability, int a, int b = 0) {
    const char* sequence = tigetstr(capability);
    const char* made = present(sequence) ? tiparm(sequence, a, b) : nullptr;
    return made == nullptr ? std::string() : withoutPadding(made);
}

// Example: U+2588 takes three bytes. 0x2588 >> 12 is 2, which gives E2; the next six bits, 0x16,
// give 96, and the last six, 0x08, give 88.
std::string utf8(char32_t codePoint) {
    std::string bytes;
    if (codePoint < 0x80) {
        bytes += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        bytes += static_cast<char>(0xC0 | (codePoint >> 6));
        bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        bytes += static_cast<char>(0xE0 | (codePoint >> 12));
        bytes += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (codePoint >> 18));
        bytes += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return bytes;
}

// `codePoint` in the locale's own encoding.
std::string localeBytes(char32_t codePoint) {
    char bytes[MB_LEN_MAX];
    // A fresh state for each glyph keeps it independent of those converted before; one the locale
    // cannot encode becomes "?".
    std::mbstate_t state{};
    const std::size_t count = std::wcrtomb(bytes, static_cast<wchar_t>(codePoint), &state);
    return count == static_cast<std::size_t>(-1) ? std::string("?") : std::string(bytes, count);
}

// In Sixteen, colour 12 becomes ANSI_COLOURS[12 & 7] + 8, that is entry 4 moved to the bright
// half.
short terminalColour(ColourMode mode, int colour) {
    if (mode == ColourMode::Full) {
        return VGA_IN_256_COLOURS[colour];
    }
    const short base = ANSI_COLOURS[colour & 7];
    return mode == ColourMode::Sixteen && colour >= 8 ? static_cast<short>(base + 8) : base;
}

}  // namespace

TerminalOutput::TerminalOutput(ColourMode mode, const std::array<char32_t, 256>& glyphs,
                               const std::array<bool, 256>& lineDrawing, bool utf8Locale)
    : mode_(mode), lineDrawing_(lineDrawing), foregrounds_(256), backgrounds_(256) {
    for (int ch = 0; ch < 256; ++ch) {
        const auto c = static_cast<unsigned char>(ch);
        if (lineDrawing_[c]) {
            // Here the glyph is an index into curses' own line-drawing table, filled when curses
            // starts; the mask drops attribute bits and leaves the byte to send.
            glyphBytes_[c] = std::string(1, static_cast<char>(NCURSES_ACS(glyphs[c]) & A_CHARTEXT));
        } else {
            glyphBytes_[c] = utf8Locale ? utf8(glyphs[c]) : localeBytes(glyphs[c]);
        }
    }
    // Such a terminal wraps as soon as the last column is written, so a glyph in the bottom right
    // corner would scroll the screen. With xenl the wrap waits for the next glyph.
    skipLastCell_ = tigetflag("am") == 1 && tigetflag("xenl") != 1;
    normal_ = plain("sgr0");
    clear_ = plain("clear");
    bold_ = plain("bold");
    reverse_ = plain("rev");
    enableLineDrawing_ = plain("enacs");
    enterLineDrawing_ = plain("smacs");
    exitLineDrawing_ = plain("rmacs");
}

void TerminalOutput::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    // The cached addresses are indexed by row * columns_ + column, so a new width makes them
    // wrong: index 85 is row 1, column 5 at 80 columns but row 0, column 85 at 100.
    moves_.assign(static_cast<std::size_t>(rows * columns), {});
    cursor_.reset();
    lineDrawingEnabled_ = false;
}

// With both empty, the next put() sends a full cursor address and starts its rendition from sgr0.
void TerminalOutput::forget() {
    rendition_.reset();
    cursor_.reset();
}

TerminalOutput::Rendition TerminalOutput::renditionOf(const TermCell& cell) const {
    Rendition rendition;
    rendition.lineDrawing = lineDrawing_[cell.ch];
    switch (mode_) {
    case ColourMode::Full:
    case ColourMode::Sixteen:
        rendition.fg = terminalColour(mode_, cell.fg);
        rendition.bg = terminalColour(mode_, cell.bg);
        break;
    case ColourMode::Eight:
        rendition.fg = ANSI_COLOURS[cell.fg & 7];
        rendition.bg = ANSI_COLOURS[cell.bg & 7];
        // Only the foreground keeps its brightness here: background 12 looks the same as
        // background 4.
        rendition.bold = cell.fg >= 8;
        break;
    case ColourMode::None:
        rendition.bold = cell.fg >= 8;
        rendition.reverse = cell.bg != 0;
        break;
    }
    return rendition;
}

const std::string& TerminalOutput::colourSequence(std::vector<std::string>& cache, const char* capability,
                                                  short colour) {
    std::string& sequence = cache[static_cast<std::size_t>(colour)];
    // Empty means not made yet. `colour` must be 0 to 255; setRendition() leaves out -1 before
    // calling.
    if (sequence.empty()) {
        sequence = withParameters(capability, colour);
    }
    return sequence;
}

// Attributes can only be switched off all at once, colours with them; the
// terminal's default colours are then in force.
void TerminalOutput::setRendition(const Rendition& wanted) {
    if (rendition_ == wanted) {
        return;
    }
    Rendition now = rendition_.value_or(Rendition{});
    if (!rendition_ || (now.bold && !wanted.bold) || (now.reverse && !wanted.reverse)) {
        pending_ += normal_;
        // The reset also clears the colours in `now`, so they are sent again below: going from
        // bold 7 on 1 to plain 7 on 1 sends sgr0, setaf and setab.
        now = Rendition{};
    }
    if (wanted.bold && !now.bold) pending_ += bold_;
    if (wanted.reverse && !now.reverse) pending_ += reverse_;
    if (wanted.fg >= 0 && wanted.fg != now.fg) pending_ += colourSequence(foregrounds_, "setaf", wanted.fg);
    if (wanted.bg >= 0 && wanted.bg != now.bg) pending_ += colourSequence(backgrounds_, "setab", wanted.bg);
    if (wanted.lineDrawing && !lineDrawingEnabled_) {
        pending_ += enableLineDrawing_;  // a VT100 shifts to letters until told otherwise
        lineDrawingEnabled_ = true;
    }
    if (wanted.lineDrawing != now.lineDrawing) pending_ += wanted.lineDrawing ? enterLineDrawing_ : exitLineDrawing_;
    rendition_ = wanted;
}

void TerminalOutput::moveTo(int row, int column) {
    if (cursor_ == TermPosition{row, column}) {
        return;
    }
    // Some terminals take the moves' bytes for glyphs in the line-drawing set.
    if (rendition_ && rendition_->lineDrawing) {
        pending_ += exitLineDrawing_;
        // Recorded so that the next setRendition() shifts back in if the coming glyph needs it.
        rendition_->lineDrawing = false;
    }
    std::string& move = moves_[static_cast<std::size_t>(row * columns_ + column)];
    if (move.empty()) {
        move = withParameters("cup", row, column);
    }
    pending_ += move;
    cursor_ = TermPosition{row, column};
}

void TerminalOutput::put(int row, int column, const TermCell& cell) {
    if (skipLastCell_ && row == rows_ - 1 && column == columns_ - 1) {
        return;
    }
    // The move comes first because it may leave the line-drawing set; setRendition() then enters
    // it again before the glyph.
    moveTo(row, column);
    setRendition(renditionOf(cell));
    pending_ += glyphBytes_[cell.ch];
    // Past the last column the cursor waits for the next glyph to wrap.
    cursor_ = column + 1 < columns_ ? std::optional(TermPosition{row, column + 1}) : std::nullopt;
}

void TerminalOutput::normal() {
    // An unknown rendition also differs from the normal one, so the reset is sent after forget()
    // too.
    if (rendition_ != Rendition{}) {
        pending_ += normal_;
        rendition_ = Rendition{};
    }
}

void TerminalOutput::clear() {
    // Many terminals erase with the current background, so the colours are reset before clearing.
    normal();
    pending_ += clear_;
    cursor_ = TermPosition{0, 0};
}

// The bytes hold only differences, so they are right only if the terminal is in the state they
// were first made for; the caller must compare state() first.
void TerminalOutput::repeat(const std::string& bytes, const State& after) {
    pending_ += bytes;
    rendition_ = after.rendition;
    cursor_ = after.cursor;
    lineDrawingEnabled_ = after.lineDrawingEnabled;
}

void TerminalOutput::flush() {
    std::size_t done = 0;
    while (done < pending_.size()) {
        const ssize_t count = write(STDOUT_FILENO, pending_.data() + done, pending_.size() - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;  // the terminal is gone; the next read says so
        }
        // write may take only part: of 5000 bytes it may accept 4096, and the next pass sends the
        // other 904.
        done += static_cast<std::size_t>(count);
    }
    // Also dropped after a failed write, so unsent bytes do not pile up.
    pending_.clear();
}

}  // namespace lexumo
