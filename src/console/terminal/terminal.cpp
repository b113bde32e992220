#include "terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <utility>

#include "console/cp437.h"
#include "console/time_of_day.h"

namespace lexumo {
namespace {

// Stands for a terminal cell whose content is not known (after a resize):
// no picture holds it, so the next drawing overwrites the cell.
constexpr TermCell UNKNOWN_CELL{0, 255, 255};

// Colour pairs: 1 + 8 fg + bg for the cell colours, then one pair for each
// bright margin colour. Pair 0, the colours curses returns to after every
// update, is yellow on black, the round clock's star: so the update of each
// tick ends in the colours it needs and sends none before or after its star.
constexpr short CELL_PAIRS = 16 * 8;
constexpr short MARGIN_PAIR = 1 + CELL_PAIRS - 8;
constexpr int PAIRS_NEEDED = 1 + CELL_PAIRS + 8;
constexpr int PAIR_0_FG = 14;
constexpr int PAIR_0_BG = 0;

short terminalColour(ColourMode mode, int colour) {
    if (mode == ColourMode::Full) {
        return VGA_IN_256_COLOURS[colour];
    }
    const short base = ANSI_COLOURS[colour & 7];
    return mode == ColourMode::Sixteen && colour >= 8 ? static_cast<short>(base + 8) : base;
}

// In eight colours pair 0 is white on black, so the 64 pairs cover all.
short eightColourPair(int fg, int bg) {
    return static_cast<short>((ANSI_COLOURS[fg & 7] ^ 7) * 8 + ANSI_COLOURS[bg & 7]);
}

struct Style {
    short pair;
    attr_t attributes;
};

Style cellStyle(ColourMode mode, const TermCell& cell) {
    const attr_t bright = cell.fg >= 8 ? A_BOLD : A_NORMAL;
    switch (mode) {
    case ColourMode::Full:
    case ColourMode::Sixteen:
        if (cell.bg >= 8) {
            return {static_cast<short>(MARGIN_PAIR + cell.bg), A_NORMAL};
        }
        if (cell.fg == PAIR_0_FG && cell.bg == PAIR_0_BG) {
            return {0, A_NORMAL};
        }
        return {static_cast<short>(1 + cell.fg * 8 + cell.bg), A_NORMAL};
    case ColourMode::Eight:
        return {eightColourPair(cell.fg, cell.bg), bright};
    case ColourMode::None:
        break;
    }
    return {0, bright | (cell.bg != 0 ? A_REVERSE : A_NORMAL)};
}

// A cell as curses keeps it: `glyph` in the cell's colours.
cchar_t cursesCell(ColourMode mode, char32_t glyph, bool lineDrawing, const TermCell& cell) {
    const Style style = cellStyle(mode, cell);
    const wchar_t text[] = {static_cast<wchar_t>(glyph), L'\0'};
    const attr_t attributes = style.attributes | (lineDrawing ? A_ALTCHARSET : A_NORMAL);
    cchar_t shown{};
    setcchar(&shown, text, attributes, style.pair, nullptr);
    return shown;
}

// The line-drawing character for a box glyph's arms (single and double
// lines alike), 0 when the set has none.
char lineDrawingForBox(const BoxArms& arms) {
    const int shape = (arms.up ? 8 : 0) | (arms.down ? 4 : 0) | (arms.left ? 2 : 0) | (arms.right ? 1 : 0);
    switch (shape) {
    case 0b1100: return 'x';
    case 0b0011: return 'q';
    case 0b0101: return 'l';
    case 0b0110: return 'k';
    case 0b1001: return 'm';
    case 0b1010: return 'j';
    case 0b1101: return 't';
    case 0b1110: return 'u';
    case 0b1011: return 'v';
    case 0b0111: return 'w';
    case 0b1111: return 'n';
    default: return 0;
    }
}

// The line-drawing character for glyph `ch`, 0 when the set has none.
char lineDrawing(unsigned char ch) {
    switch (ch) {
    case 4: return '`';
    case 24: return '-';
    case 25: return '.';
    case 26: return '+';
    case 27: return ',';
    case 156: return '}';
    case 176: case 177: case 178: return 'a';
    case 219: case 220: case 221: case 222: case 223: case 254: return '0';
    case 227: return '{';
    case 241: return 'g';
    case 242: return 'z';
    case 243: return 'y';
    case 248: return 'f';
    case 249: case 250: return '~';
    default: return lineDrawingForBox(boxArms(ch));
    }
}

bool localeCanShow(char32_t codePoint) {
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    return std::wcrtomb(bytes, static_cast<wchar_t>(codePoint), &state) != static_cast<std::size_t>(-1);
}

}  // namespace

CursesSession::CursesSession() {
    requireScreenAbilities();
    use_tioctl(TRUE);  // the terminal's own size wins over LINES and COLUMNS
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) {
        throw NoTerminal(std::string("cannot start curses on the terminal \"") + std::getenv("TERM") + "\"");
    }
    set_term(screen_);
    raw();  // Ctrl-C arrives as a key, not as a signal
    noecho();
    nonl();
    typeahead(-1);  // input is read by the program, never by curses
    intrflush(stdscr, FALSE);
    leaveok(stdscr, TRUE);
    curs_set(0);
    // Until curses has been left and entered once, it flushes its output
    // after every cursor movement: an update then takes a write for every
    // jump. Leaving and entering at once, before anything is drawn, makes
    // every update one write.
    endwin();
    doupdate();
}

void CursesSession::leave() {
    curs_set(1);
    endwin();
}

void CursesSession::reenter() {
    reset_prog_mode();
}

CursesSession::~CursesSession() {
    curs_set(1);
    endwin();
    delscreen(screen_);
}

TerminalPlatform::TerminalPlatform() {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        throw NoTerminal("needs a terminal: input and output must not be redirected");
    }
    std::setlocale(LC_CTYPE, "");
    utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    signals_.emplace();
    session_.emplace();
    setUpColours();
    setUpGlyphs();
    rows_ = LINES;
    columns_ = COLS;
    shown_.assign(static_cast<std::size_t>(rows_ * columns_), UNKNOWN_CELL);
    blinkStart_ = now();
}

TerminalPlatform::~TerminalPlatform() = default;

void TerminalPlatform::setUpColours() {
    if (!has_colors() || start_color() == ERR) {
        return;
    }
    if (COLORS >= 16 && COLOR_PAIRS >= PAIRS_NEEDED) {
        colourMode_ = COLORS >= 256 ? ColourMode::Full : ColourMode::Sixteen;
        for (int fg = 0; fg < 16; ++fg) {
            for (int bg = 0; bg < 8; ++bg) {
                init_pair(static_cast<short>(1 + fg * 8 + bg), terminalColour(colourMode_, fg),
                          terminalColour(colourMode_, bg));
            }
        }
        for (int bg = 8; bg < 16; ++bg) {
            const short colour = terminalColour(colourMode_, bg);
            init_pair(static_cast<short>(MARGIN_PAIR + bg), colour, colour);
        }
        assume_default_colors(terminalColour(colourMode_, PAIR_0_FG), terminalColour(colourMode_, PAIR_0_BG));
    } else if (COLORS >= 8 && COLOR_PAIRS >= 64 && assume_default_colors(COLOR_WHITE, COLOR_BLACK) == OK) {
        colourMode_ = ColourMode::Eight;
        for (int fg = 0; fg < 8; ++fg) {
            for (int bg = 0; bg < 8; ++bg) {
                const short pair = eightColourPair(fg, bg);
                if (pair != 0) {
                    init_pair(pair, ANSI_COLOURS[fg], ANSI_COLOURS[bg]);
                }
            }
        }
    }
}

// In a UTF-8 locale every glyph is its Unicode character. Elsewhere line
// and block glyphs come from the terminal's line-drawing set, the others
// as the locale has them, else as "?".
void TerminalPlatform::setUpGlyphs() {
    for (int ch = 0; ch < 256; ++ch) {
        const auto c = static_cast<unsigned char>(ch);
        const char32_t codePoint = cp437ToUnicode(c);
        if (utf8_) {
            glyphs_[c] = codePoint;
        } else if (const char drawing = lineDrawing(c); drawing != 0) {
            glyphs_[c] = static_cast<unsigned char>(drawing);
            lineDrawing_[c] = true;
        } else {
            glyphs_[c] = localeCanShow(codePoint) ? codePoint : U'?';
        }
    }
}

Instant TerminalPlatform::now() {
    return Clock::now();
}

int TerminalPlatform::hundredthsSinceMidnight() {
    return localHundredthsSinceMidnight();
}

void TerminalPlatform::show(const View& view) {
    takeSignals();
    ringDueBells();
    draw(view);
}

void TerminalPlatform::setMarginNote(MarginNote note) {
    marginNote_ = std::move(note);
    drawn_.reset();  // the next drawing paints the margin again
}

void TerminalPlatform::bell() {
    bells_.add();
    ringDueBells();
}

void TerminalPlatform::ringDueBells() {
    if (bells_.takeDue(now())) {
        beep();
    }
}

bool TerminalPlatform::blinkOn(Instant at) const {
    return (at - blinkStart_) / BLINK_PHASE % 2 == 0;
}

// True when the terminal already shows `view` in this blink phase, so a
// wait that wakes with nothing changed costs no picture.
bool TerminalPlatform::drawnAlready(const View& view, bool blink) const {
    return drawn_ && drawn_->screen == view.screen && drawn_->cursorRow == view.cursorRow &&
           drawn_->cursorColumn == view.cursorColumn && drawn_->cursorVisible == view.cursorVisible &&
           (drawn_->blinkOn == blink || !hasBlinkingCell(view.screen));
}

// Sends the cells that differ from what the terminal shows, in one update.
// The margin is painted once for a width, border and image area; later
// shows compose and compare only the image's area.
void TerminalPlatform::draw(const View& view) {
    const bool blink = blinkOn(now());
    if (drawnAlready(view, blink)) {
        return;
    }
    const std::optional<TermArea> image = imageArea(view, rows_, columns_);
    const bool marginShown = drawn_ && drawn_->screen.width == view.screen.width &&
                             drawn_->screen.border == view.screen.border && drawn_->area == image;
    drawn_ = DrawnView{view.screen, view.cursorRow, view.cursorColumn, view.cursorVisible, blink, image};
    TermArea area{0, 0, rows_, columns_};
    if (marginShown && image) {
        area = *image;
        composeImage(view, blink, area, picture_);
    } else {
        picture_ = composePicture(view, rows_, columns_, blink);
        if (image) {
            putMarginNote(picture_, *image, marginNote_);
        }
    }
    const TermPicture& picture = picture_;
    bool changed = false;
    for (int row = area.top; row < area.top + area.rows; ++row) {
        changed = drawChanges(picture, row, area.left, area.left + area.columns) || changed;
    }
    if (changed || picture.cursor != shownCursor_) {
        placeCursor(picture.cursor);
        wnoutrefresh(stdscr);
        doupdate();
    }
}

// Hands curses the cells of `row` from `left` to before `right` that differ
// from what the terminal shows, each run of them in one call.
bool TerminalPlatform::drawChanges(const TermPicture& picture, int row, int left, int right) {
    TermCell* shown = &shown_[static_cast<std::size_t>(row * columns_)];
    std::vector<cchar_t> run;
    bool changed = false;
    for (int column = left; column < right;) {
        if (picture.at(row, column) == shown[column]) {
            ++column;
            continue;
        }
        const int start = column;
        run.clear();
        for (; column < right && picture.at(row, column) != shown[column]; ++column) {
            const TermCell& cell = picture.at(row, column);
            run.push_back(cursesCell(colourMode_, glyphs_[cell.ch], lineDrawing_[cell.ch], cell));
            shown[column] = cell;
        }
        mvwadd_wchnstr(stdscr, row, start, run.data(), static_cast<int>(run.size()));
        changed = true;
    }
    return changed;
}

void TerminalPlatform::placeCursor(const std::optional<TermPosition>& cursor) {
    if (cursor.has_value() != shownCursor_.has_value()) {
        curs_set(cursor ? 1 : 0);
        leaveok(stdscr, cursor ? FALSE : TRUE);
    }
    if (cursor) {
        wmove(stdscr, cursor->row, cursor->column);
    }
    shownCursor_ = cursor;
}

// Takes the terminal's new size and forgets what it showed, so the next
// drawing repaints all of it.
void TerminalPlatform::resize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        resize_term(size.ws_row, size.ws_col);
    }
    rows_ = LINES;
    columns_ = COLS;
    shown_.assign(static_cast<std::size_t>(rows_ * columns_), UNKNOWN_CELL);
    shownCursor_.reset();
    drawn_.reset();
    curs_set(0);
    leaveok(stdscr, TRUE);
    clearok(curscr, TRUE);
}

}  // namespace lexumo
