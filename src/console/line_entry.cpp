#include "line_entry.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "console.h"
#include "decimal_float.h"

namespace lexumo {

namespace {

constexpr std::string_view BLANKS = " ";
constexpr std::string_view LEADING_BLANKS = " \t";
// A line holds at most 255 characters, so beyond this exponent a number is out
// of range whatever its digits.
constexpr long long EXPONENT_LIMIT = 100000;

bool onlyBlanks(std::string_view text) {
    return text.find_first_not_of(BLANKS) == std::string_view::npos;
}

// The item at the start of `text`; `rest` receives what follows it.
std::string_view splitItem(std::string_view text, std::string_view& rest) {
    if (!text.empty() && text.front() == '"') {
        text.remove_prefix(1);
        const std::size_t close = text.find('"');
        rest = close == std::string_view::npos ? std::string_view{} : text.substr(close + 1);
        return text.substr(0, close);
    }
    const std::size_t comma = std::min(text.find(','), text.size());
    rest = text.substr(comma);
    const std::string_view item = text.substr(0, comma);
    return item.substr(0, item.find_last_not_of(BLANKS) + 1);
}

std::string_view skipLeading(std::string_view line) {
    return line.substr(std::min(line.find_first_not_of(LEADING_BLANKS), line.size()));
}

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The parts of a written number, ready for the conversion.
struct NumberParts {
    bool negative = false;
    std::string mantissa;  // digits and at most one point
    long long exponent = 0;
    int leadingPower = 0;  // power of ten of the first non-zero digit, mantissa alone
    bool zero = true;      // no digit but zeros
};

// Reads sign, digits, point and exponent; false unless they make up all of `text`.
bool scanNumber(std::string_view text, NumberParts& parts) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) parts.negative = text[i++] == '-';
    int digits = 0;
    int wholeDigits = 0;
    int firstNonZero = 0;
    bool point = false;
    for (; i < text.size() && (isDigit(text[i]) || (text[i] == '.' && !point)); ++i) {
        parts.mantissa += text[i];
        if (text[i] == '.') {
            point = true;
            continue;
        }
        ++digits;
        if (!point) ++wholeDigits;
        if (text[i] != '0' && parts.zero) {
            parts.zero = false;
            firstNonZero = digits - 1;
        }
    }
    if (digits == 0) return false;
    parts.leadingPower = wholeDigits - firstNonZero - 1;
    if (i < text.size() && std::string_view("EeDd").find(text[i]) != std::string_view::npos) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
        const std::size_t first = i;
        for (; i < text.size() && isDigit(text[i]); ++i)
            parts.exponent = std::min(parts.exponent * 10 + (text[i] - '0'), EXPONENT_LIMIT);
        if (i == first) return false;
        if (negativeExponent) parts.exponent = -parts.exponent;
    }
    return i == text.size();
}

// The nearest single-precision value; false when it is too large for one.
bool convertNumber(const NumberParts& parts, float& value) {
    if (parts.zero) {
        value = 0.0f;
        return true;
    }
    const std::string written = parts.mantissa + "e" + std::to_string(parts.exponent);
    float magnitude = 0.0f;
    if (decimalToFloat(written, magnitude) == DecimalResult::outOfRange) {
        if (parts.leadingPower + parts.exponent >= 0) return false;
        value = 0.0f;  // too small: it reads as zero
        return true;
    }
    value = parts.negative ? -magnitude : magnitude;
    return true;
}

// A cell of the screen.
struct Position {
    int row;
    int column;
};

// The cell each character of the line was echoed to (none when it showed
// nothing), kept in step with the scrolling.
using EchoCells = std::vector<std::optional<Position>>;

void echoKey(Console& console, char ch, EchoCells& cells) {
    const Position before{console.cursorRow(), console.cursorColumn()};
    if (before.column > console.width() && before.row >= SCROLL_ROWS) {
        for (std::optional<Position>& cell : cells)
            if (cell && cell->row <= SCROLL_ROWS) --cell->row;
    }
    console.putText(std::string_view(&ch, 1));
    const Position after{console.cursorRow(), console.cursorColumn()};
    const bool moved = after.row != before.row || after.column != before.column;
    if (moved && after.column > 1)
        cells.push_back(Position{after.row, after.column - 1});
    else
        cells.push_back(std::nullopt);
}

// Blanks the cell of the last character and leaves the cursor on it.
void eraseEcho(Console& console, EchoCells& cells) {
    const std::optional<Position> cell = cells.back();
    cells.pop_back();
    if (!cell) return;
    console.moveCursor(cell->row, cell->column);
    console.putText(" ");
    console.moveCursor(cell->row, cell->column);
}

std::string nextKey(Console& console) {
    for (;;) {
        std::string key = console.pollKey();
        if (!key.empty()) return key;
        console.idle();
    }
}

// Reads keys into `line` up to Enter, echoing them; Backspace takes back
// the last one.
void editLine(Console& console, std::string& line) {
    EchoCells cells;
    for (;;) {
        const std::string key = nextKey(console);
        if (key == "\r") return;
        if (key == "\x08") {
            if (!line.empty()) {
                line.pop_back();
                eraseEcho(console, cells);
            }
            continue;
        }
        if (key.size() != 1 || static_cast<unsigned char>(key.front()) < ' ') continue;
        if (line.size() >= static_cast<std::size_t>(MAX_LINE_LENGTH)) {
            console.ringBell();
            continue;
        }
        line += key;
        echoKey(console, key.front(), cells);
    }
}

void refuseEntry(Console& console, ItemResult result) {
    console.putLine();
    if (result == ItemResult::Overflow) console.putLine("Overflow");
    console.putLine("Redo from start");
}

// Marks the line being entered, and holds what is typed of it, for as
// long as it lives.
class LineEntered {
public:
    LineEntered(LineKind& entry, std::optional<std::string>& typed, LineKind kind) : entry_(entry), typed_(typed) {
        entry_ = kind;
        typed_.emplace();
    }
    ~LineEntered() {
        entry_ = LineKind::none;
        typed_.reset();
    }
    LineEntered(const LineEntered&) = delete;
    LineEntered& operator=(const LineEntered&) = delete;
    std::string& typed() { return *typed_; }

private:
    LineKind& entry_;
    std::optional<std::string>& typed_;
};

}  // namespace

ItemResult readTextItem(std::string_view line, std::string& item) {
    std::string_view rest;
    const std::string_view text = splitItem(skipLeading(line), rest);
    if (!onlyBlanks(rest)) return ItemResult::Redo;
    item = text;
    return ItemResult::Ok;
}

ItemResult readNumberItem(std::string_view line, float& value) {
    const std::string_view start = skipLeading(line);
    if (!start.empty() && start.front() == '"') return ItemResult::Redo;
    std::string_view rest;
    const std::string_view text = splitItem(start, rest);
    if (!onlyBlanks(rest)) return ItemResult::Redo;
    if (text.empty()) {
        value = 0.0f;
        return ItemResult::Ok;
    }
    NumberParts parts;
    if (!scanNumber(text, parts)) return ItemResult::Redo;
    return convertNumber(parts, value) ? ItemResult::Ok : ItemResult::Overflow;
}

std::string Console::enterLine(std::string_view prompt, LineKind kind) {
    putText(prompt);
    putText("? ");
    std::string line;
    {
        LineEntered entering(lineEntry_, typed_, kind);
        editLine(*this, entering.typed());
        line = entering.typed();
    }
    lineEnd();
    return line;
}

std::string Console::readLine(std::string_view prompt) {
    for (;;) {
        std::string item;
        const ItemResult result = readTextItem(enterLine(prompt, LineKind::text), item);
        if (result == ItemResult::Ok) return item;
        refuseEntry(*this, result);
    }
}

float Console::readNumber(std::string_view prompt) {
    for (;;) {
        float value = 0.0f;
        const ItemResult result = readNumberItem(enterLine(prompt, LineKind::number), value);
        if (result == ItemResult::Ok) return value;
        refuseEntry(*this, result);
    }
}

}  // namespace lexumo
