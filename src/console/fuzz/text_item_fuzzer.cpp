// Text items of line entry: any line gives the same answer as a plain
// reading of the item rules, and an accepted item read back in quotes is
// itself again.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/line_entry.h"
#include "fuzz_check.h"

namespace {

using lexumo::ItemResult;
using lexumo::fuzz::require;

bool onlyBlanks(std::string_view text) {
    for (char ch : text)
        if (ch != ' ') return false;
    return true;
}

// The item the rules give, or nothing when the line is refused.
std::optional<std::string> expectedItem(std::string_view line) {
    std::size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
    const std::string_view text = line.substr(start);
    if (!text.empty() && text.front() == '"') {
        const std::size_t close = text.find('"', 1);
        if (close == std::string_view::npos) return std::string(text.substr(1));
        if (!onlyBlanks(text.substr(close + 1))) return std::nullopt;
        return std::string(text.substr(1, close - 1));
    }
    if (text.find(',') != std::string_view::npos) return std::nullopt;
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ') --end;
    return std::string(text.substr(0, end));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    std::string item;
    const ItemResult result = lexumo::readTextItem(line, item);
    require(result != ItemResult::Overflow, "a text item never overflows");

    const std::optional<std::string> expected = expectedItem(line);
    require((result == ItemResult::Ok) == expected.has_value(),
            "refused exactly when the rules refuse");
    if (!expected) return 0;
    require(item == *expected, "the item is the one the rules give");

    if (item.find('"') == std::string::npos) {
        std::string again;
        require(lexumo::readTextItem("\"" + item + "\"", again) == ItemResult::Ok && again == item,
                "a quoted item reads back unchanged");
    }
    return 0;
}
