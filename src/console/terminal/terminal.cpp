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
#include <type_traits>
#include <utility>

#include "console/cp437.h"
#include "console/time_of_day.h"

namespace lexumo {
namespace {

// Stands for a terminal cell whose content is not known (after a resize):
// no picture holds it, so the next drawing overwrites the cell.
constexpr TermCell UNKNOWN_CELL{0, 255, 255};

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
    curs_set(0);
}

void CursesSession::leave() {
    curs_set(1);
    endwin();
}

// Curses takes the terminal's modes and screen back (the alternate screen
// among them), and clears it.
void CursesSession::reenter() {
    reset_prog_mode();
    doupdate();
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
    signals_.emplace(TERMINAL_SIGNALS);
    session_.emplace();
    setUpColours();
    setUpGlyphs();
    const char* hide = tigetstr("civis");
    cursorHides_ = hide != nullptr && hide != reinterpret_cast<char*>(-1);
    rows_ = LINES;
    columns_ = COLS;
    shown_.assign(static_cast<std::size_t>(rows_ * columns_), UNKNOWN_CELL);
    output_.emplace(colourMode_, glyphs_, lineDrawing_, utf8_);
    output_->resize(rows_, columns_);
    blinkStart_ = now();
}

TerminalPlatform::~TerminalPlatform() {
    handBack();
}

// The terminal's normal rendition again, and the screen blank in its own
// colours, before curses hands it back: a terminal without an alternate
// screen keeps what was last drawn, and its prompt would come up among
// cells in the game's colours.
void TerminalPlatform::handBack() {
    output_->clear();
    output_->flush();
}

// The colours the terminal has; the platform sets them by the terminal's
// own sequences. Curses' colours are not started: they would reset the
// terminal's palette (OSC 104) each time the program is continued, wiping
// a palette the user's theme set, though the game never changes it.
void TerminalPlatform::setUpColours() {
    const char* setForeground = tigetstr("setaf");
    const char* setBackground = tigetstr("setab");
    const auto missing = [](const char* sequence) {
        return sequence == nullptr || sequence == reinterpret_cast<char*>(-1);
    };
    const int colours = tigetnum("colors");
    if (missing(setForeground) || missing(setBackground)) {
        return;
    }
    colourMode_ = colours >= 256  ? ColourMode::Full
                  : colours >= 16 ? ColourMode::Sixteen
                  : colours >= 8  ? ColourMode::Eight
                                  : ColourMode::None;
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
    bells_.add(now());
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

namespace {

// True when the terminal shows `view` in one blink phase or the other.
bool sameView(const View& view, const Screen& screen, int cursorRow, int cursorColumn, bool cursorVisible) {
    static_assert(std::has_unique_object_representations_v<Cell>);
    return screen.width == view.screen.width && screen.border == view.screen.border &&
           std::memcmp(screen.cells.data(), view.screen.cells.data(), sizeof screen.cells) == 0 &&
           cursorRow == view.cursorRow && cursorColumn == view.cursorColumn && cursorVisible == view.cursorVisible;
}

}  // namespace

// Sends the cells that differ from what the terminal shows, in one update.
// The margin is painted once for a width, border and image area; later
// shows compose and compare only the image's area. A turn of the blink phase
// alone is sent as it was the last time.
void TerminalPlatform::draw(const View& view) {
    const bool blink = blinkOn(now());
    const bool turn = drawn_ && sameView(view, drawn_->screen, drawn_->cursorRow, drawn_->cursorColumn,
                                         drawn_->cursorVisible);
    // Nothing changed, so a wait that wakes costs no picture.
    if (turn && (drawn_->blinkOn == blink || !drawn_->blinking)) {
        return;
    }
    if (turn && repeatTurn(blink)) {
        drawn_->blinkOn = blink;
        return;
    }
    takeTurnsPicture();
    if (!turn) {
        blinkTurns_ = {};
    }
    const TerminalOutput::State before = output_->state();
    const std::optional<TermArea> image = imageArea(view, rows_, columns_);
    const bool marginShown = drawn_ && drawn_->screen.width == view.screen.width &&
                             drawn_->screen.border == view.screen.border && drawn_->area == image;
    TermArea area{0, 0, rows_, columns_};
    std::vector<int> rows;  // the terminal rows composed
    if (marginShown && image) {
        area = *image;
        rows = composeChangedRows(view, blink, area);
    } else {
        picture_ = composePicture(view, rows_, columns_, blink);
        if (image) {
            putMarginNote(picture_, *image, marginNote_);
        }
        for (int row = 0; row < rows_; ++row) rows.push_back(row);
    }
    drawn_ = DrawnView{view.screen, view.cursorRow,  view.cursorColumn, view.cursorVisible,
                       blink,       hasBlinkingCell(view.screen), image};
    const TermPicture& picture = picture_;
    bool changed = false;
    for (int row : rows) {
        changed = drawChanges(picture, row, area.left, area.left + area.columns) || changed;
    }
    if (changed || picture.cursor != shownCursor_ || picture.cursorShown != cursorShown_) {
        placeCursor(picture);
        if (turn) {
            keepTurn(blink, before);
        }
        output_->flush();
    }
}

// Composes the image's rows whose cells differ from those drawn, or that
// blink when the phase has turned, and says which terminal rows they are.
std::vector<int> TerminalPlatform::composeChangedRows(const View& view, bool blink, const TermArea& area) {
    std::vector<int> rows;
    const bool turned = drawn_->blinkOn != blink;
    const auto width = static_cast<std::size_t>(view.screen.width);
    for (int row = area.firstRow; row < area.firstRow + area.rows; ++row) {
        const Cell* cells = &view.screen.at(row, 1);
        const bool same = std::memcmp(cells, &drawn_->screen.at(row, 1), width * sizeof(Cell)) == 0;
        if (same && !(turned && std::any_of(cells, cells + width, [](const Cell& cell) { return cell.blink; }))) {
            continue;
        }
        composeRow(view, blink, area, row, picture_);
        rows.push_back(area.top + row - area.firstRow);
    }
    placeImageCursor(view, area, picture_);
    return rows;
}

bool TerminalPlatform::repeatTurn(bool blink) {
    const std::optional<BlinkTurn>& kept = blinkTurns_[blink ? 1 : 0];
    if (!kept || kept->before != output_->state()) {
        return false;
    }
    output_->repeat(kept->bytes, kept->after);
    output_->flush();
    turnShown_ = blink ? 1 : 0;
    return true;
}

// After turns sent again, what the terminal shows is the kept turn's.
void TerminalPlatform::takeTurnsPicture() {
    if (!turnShown_) {
        return;
    }
    const BlinkTurn& kept = *blinkTurns_[static_cast<std::size_t>(*turnShown_)];
    picture_ = kept.picture;
    shown_ = kept.shown;
    turnShown_.reset();
}

// Called with the turn's bytes pending, before they are sent.
void TerminalPlatform::keepTurn(bool blink, const TerminalOutput::State& before) {
    blinkTurns_[blink ? 1 : 0] = BlinkTurn{before, output_->state(), output_->pending(), picture_, shown_};
}

// Sends the cells of `row` from `left` to before `right` that differ from
// what the terminal shows. Across a gap of a few unchanged cells, writing
// them again is shorter than moving the cursor.
bool TerminalPlatform::drawChanges(const TermPicture& picture, int row, int left, int right) {
    constexpr int GAP_WRITTEN = 3;
    TermCell* shown = &shown_[static_cast<std::size_t>(row * columns_)];
    int next = -1;  // the column after the last one written
    for (int column = left; column < right; ++column) {
        const TermCell& cell = picture.at(row, column);
        if (cell == shown[column]) {
            continue;
        }
        if (next >= 0 && column - next <= GAP_WRITTEN) {
            for (int unchanged = next; unchanged < column; ++unchanged) {
                output_->put(row, unchanged, picture.at(row, unchanged));
            }
        }
        output_->put(row, column, cell);
        shown[column] = cell;
        next = column + 1;
    }
    return next >= 0;
}

// The cursor is shown only where a line is entered. Where it is seen, it
// stands where the console's cursor is: on a terminal that cannot hide it,
// also when the game has it hidden. A hidden cursor stays where the last
// glyph left it, which spares a star its way back. Curses switches it on and
// off at once, so what is pending goes first, and may set the colours back
// to the terminal's own as it does.
void TerminalPlatform::placeCursor(const TermPicture& picture) {
    const bool shown = picture.cursor && picture.cursorShown;
    if (shown != cursorShown_) {
        output_->flush();
        curs_set(shown ? 1 : 0);
        output_->forget();
    }
    if (picture.cursor && (shown || !cursorHides_)) {
        output_->moveTo(picture.cursor->row, picture.cursor->column);
    }
    shownCursor_ = picture.cursor;
    cursorShown_ = shown;
}

// Takes the terminal's new size and forgets what it showed, so the next
// drawing repaints all of it.
void TerminalPlatform::resize() {
    turnShown_.reset();
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        resize_term(size.ws_row, size.ws_col);
    }
    rows_ = LINES;
    columns_ = COLS;
    shown_.assign(static_cast<std::size_t>(rows_ * columns_), UNKNOWN_CELL);
    shownCursor_.reset();
    cursorShown_ = false;
    drawn_.reset();
    output_->resize(rows_, columns_);
    output_->forget();
    output_->flush();
    curs_set(0);
    clearok(curscr, TRUE);
}

}  // namespace lexumo
