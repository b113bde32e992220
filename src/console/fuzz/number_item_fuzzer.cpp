// Number items of line entry: any line gives a finite value or a refusal,
// exactly as a plain reading of the number rules does, and the value is the
// nearest single-precision one that the C library reads from the same text.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/line_entry.h"
#include "fuzz_check.h"

namespace {

using lexumo::ItemResult;
using lexumo::fuzz::require;

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

std::size_t skipDigits(std::string_view text, std::size_t i) {
    while (i < text.size() && isDigit(text[i])) ++i;
    return i;
}

// Sign, digits with at most one point (one digit at least), then an
// optional E or D exponent with its own sign and at least one digit.
bool isNumber(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t end = skipDigits(text, i);
    std::size_t digits = end - i;
    if (end < text.size() && text[end] == '.') {
        const std::size_t fractionEnd = skipDigits(text, end + 1);
        digits += fractionEnd - end - 1;
        end = fractionEnd;
    }
    if (digits == 0) return false;
    if (end < text.size() && std::string_view("EeDd").find(text[end]) != std::string_view::npos) {
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        end = skipDigits(text, exponent);
        if (end == exponent) return false;
    }
    return end == text.size();
}

// The item of a number line: leading blanks and tabs skipped, trailing
// blanks dropped; empty when the line must be refused outright.
struct Expected {
    bool refused;
    std::string item;
};

Expected expectedItem(std::string_view line) {
    std::size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
    std::string_view text = line.substr(start);
    if ((!text.empty() && text.front() == '"') || text.find(',') != std::string_view::npos)
        return {true, {}};
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return {!text.empty() && !isNumber(text), std::string(text)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    float value = -1.0f;
    const ItemResult result = lexumo::readNumberItem(line, value);
    if (result == ItemResult::Ok) require(std::isfinite(value), "an accepted number is finite");

    Expected expected = expectedItem(line);
    if (expected.refused) {
        require(result == ItemResult::Redo, "a line that is no number is refused");
        return 0;
    }
    if (expected.item.empty()) {
        require(result == ItemResult::Ok && value == 0.0f, "an empty item reads as 0");
        return 0;
    }
    for (char& ch : expected.item)
        if (ch == 'D' || ch == 'd') ch = 'e';
    // strtof rounds the decimal text once; strtod and a cast would round twice.
    errno = 0;
    const float reference = std::strtof(expected.item.c_str(), nullptr);
    if (errno == ERANGE && std::isinf(reference)) {
        require(result == ItemResult::Overflow, "a number past single precision overflows");
        return 0;
    }
    require(result == ItemResult::Ok, "a number within single precision is accepted");
    require(value == reference, "the value is the nearest single-precision one");
    return 0;
}
