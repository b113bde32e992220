// readLine and readNumber on the headless console, fed arbitrary key
// streams in batches that arrive at different moments. Every request gives
// what the edited lines give (Backspace takes back, control and extended
// keys are ignored, the 256th character rings the bell and is dropped,
// refused lines are asked again); the break key ends the program with the
// break status; the cursor never leaves the screen.
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless.h"
#include "console/line_entry.h"
#include "console/program_end.h"
#include "fuzz_check.h"

namespace {

using namespace std::chrono_literals;
using lexumo::Console;
using lexumo::HeadlessPlatform;
using lexumo::ItemResult;
using lexumo::fuzz::require;

constexpr std::uint8_t EXTENDED = 0x00;  // then the second code
constexpr std::uint8_t LATER = 0xf0;     // then how much later the next batch comes
constexpr std::uint8_t PASTE = 0xf1;     // then a count and the character repeated
constexpr std::size_t KEY_LIMIT = 4000;  // a few long lines; far inside the type-ahead buffer
constexpr char BREAK_KEY = '\x03';

using Batch = std::vector<std::string>;

// What one request gives: a text or a number.
struct Answer {
    std::string text;
    float value = 0.0f;
    bool operator==(const Answer&) const = default;
};

struct Script {
    bool numbers = false;
    int width = lexumo::WIDE_COLUMNS;
    int row = 1;
    int column = 1;
    std::string prompt;
    std::vector<std::pair<lexumo::Duration, Batch>> batches;
};

Script readScript(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    auto next = [&] { return at < size ? data[at++] : std::uint8_t{0}; };
    Script script;
    const std::uint8_t mode = next();
    script.numbers = (mode & 1) != 0;
    script.width = (mode & 2) != 0 ? lexumo::NARROW_COLUMNS : lexumo::WIDE_COLUMNS;
    script.row = next() % lexumo::SCREEN_ROWS + 1;
    script.column = next() % script.width + 1;
    script.prompt.assign(next() % 48, 'P');
    lexumo::Duration moment{};
    script.batches.push_back({moment, {}});
    std::size_t keys = 0;
    while (at < size && keys < KEY_LIMIT) {
        const std::uint8_t byte = next();
        if (byte == LATER) {
            moment += (next() + 1) * 50ms;
            script.batches.push_back({moment, {}});
            continue;
        }
        Batch& batch = script.batches.back().second;
        const std::size_t before = batch.size();
        if (byte == EXTENDED) {
            batch.push_back(std::string{'\0', static_cast<char>(next())});
        } else if (byte == PASTE) {
            const std::size_t count = next() + 1u;
            const char ch = static_cast<char>(next());
            if (ch != '\0') batch.insert(batch.end(), count, std::string(1, ch));
        } else {
            batch.push_back(std::string(1, static_cast<char>(byte)));
        }
        keys += batch.size() - before;
    }
    return script;
}

// What the requests give, worked out from the keys alone.
struct Expected {
    std::vector<Answer> answers;
    bool broken = false;  // the break key came; otherwise the keys ran out
    int bells = 0;
};

// The answer an entered line gives, or nothing when it is refused.
std::optional<Answer> itemOf(const std::string& line, bool number) {
    Answer answer;
    const ItemResult result = number ? lexumo::readNumberItem(line, answer.value)
                                     : lexumo::readTextItem(line, answer.text);
    if (result != ItemResult::Ok) return std::nullopt;
    return answer;
}

// The console takes a batch only once every key before it is used up, and
// a break key anywhere in it ends the program as the batch is taken.
Expected expectedOutcome(const Script& script) {
    Expected expected;
    std::string line;
    for (const auto& [when, batch] : script.batches) {
        if (batch.empty()) continue;
        for (const std::string& key : batch)
            if (key == std::string(1, BREAK_KEY)) {
                expected.broken = true;
                return expected;
            }
        for (const std::string& key : batch) {
            if (key == "\r") {
                if (std::optional<Answer> answer = itemOf(line, script.numbers))
                    expected.answers.push_back(*answer);
                line.clear();
            } else if (key == "\x08") {
                if (!line.empty()) line.pop_back();
            } else if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= ' ') {
                if (line.size() < static_cast<std::size_t>(lexumo::MAX_LINE_LENGTH))
                    line += key;
                else
                    ++expected.bells;
            }
        }
    }
    return expected;
}

void requireCursorOnScreen(const Console& console) {
    require(console.cursorRow() >= 1 && console.cursorRow() <= lexumo::SCREEN_ROWS &&
                console.cursorColumn() >= 1 && console.cursorColumn() <= console.width() + 1,
            "the cursor stays on the screen");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Script script = readScript(data, size);
    HeadlessPlatform platform;
    for (const auto& [when, batch] : script.batches)
        for (const std::string& key : batch) platform.typeAt(when, key);
    Console console(platform);
    console.setTextWidth(script.width);
    console.moveCursor(script.row, script.column);

    std::vector<Answer> answers;
    std::optional<int> status;
    try {
        for (;;) {
            if (script.numbers) {
                const float value = console.readNumber(script.prompt);
                require(std::isfinite(value), "an entered number is finite");
                answers.push_back({{}, value});
            } else {
                const std::string text = console.readLine(script.prompt);
                require(text.size() <= static_cast<std::size_t>(lexumo::MAX_LINE_LENGTH),
                        "an entered text holds at most 255 characters");
                answers.push_back({text, 0.0f});
            }
            requireCursorOnScreen(console);
        }
    } catch (const lexumo::ProgramEnd& end) {
        status = end.status;
    } catch (const lexumo::ScriptEnded&) {
    }
    requireCursorOnScreen(console);

    const Expected expected = expectedOutcome(script);
    require(answers == expected.answers, "every request gives what its edited lines give");
    if (expected.broken) {
        // Without a key to end the report, the script runs out inside it.
        require(status ? *status == lexumo::EXIT_BREAK : !platform.cursorShown(),
                "the break key ends the program with the break status");
    } else {
        require(!status && platform.cursorShown(),
                "a request waits for more keys when they run out");
        require(platform.bells() == expected.bells,
                "the bell rings for each character past the limit");
    }
    return 0;
}
