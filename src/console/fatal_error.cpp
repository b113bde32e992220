#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "console.h"
#include "program_end.h"

namespace lexumo {
namespace {

constexpr std::string_view MODULE_NAME = "LEXUMO91";
constexpr auto REPORT_PAUSE = std::chrono::milliseconds(500);

// A 16-bit FNV-1a hash of the source file's base name: the segment half of
// the address, stable across build directories.
std::uint16_t fileHash(std::string_view path) {
    std::string_view base = path.substr(path.find_last_of('/') + 1);
    std::uint32_t hash = 2166136261u;
    for (char c : base) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return static_cast<std::uint16_t>(hash ^ (hash >> 16));
}

// "SSSS:OOOO": the source file's hash and the line of the failing step.
std::string address(const CodeLocation& where) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(fileHash(where.file_name())),
                  static_cast<unsigned>(where.line() & 0xFFFF));
    return text;
}

}  // namespace

void Console::endProgram() {
    if (screen_.width != startWidth_) {
        setTextWidth(startWidth_);
    }
    platform_.show(view());
    throw ProgramEnd{0};
}

void Console::reportFatalError(std::string_view message, CodeLocation where,
                               std::string_view reason) {
    report_ = message;
    markStep(ScreenKind::Error);
    lineEnd();
    putText(std::string(message) + " in module " + std::string(MODULE_NAME) + " at address " +
            address(where));
    lineEnd();
    std::string line(message);
    if (!reason.empty()) {
        line += ": " + std::string(reason);
    }
    endWithReport(EXIT_FATAL, std::move(line));
}

void Console::breakProgram() {
    markStep(ScreenKind::Text);
    putText("*Break*");
    endWithReport(EXIT_BREAK);
}

// Reads the platform directly rather than the type-ahead buffer: nothing of
// the game runs any more, and the break key during the report is just a key.
void Console::endWithReport(int status, std::string reason) {
    stopTicker();
    lineEntry_ = LineKind::none;
    lineEnd();
    putText("Hit any key to return to system");
    std::vector<std::string> arrived;
    Instant pauseEnd = platform_.now() + REPORT_PAUSE;
    while (platform_.now() < pauseEnd) {
        platform_.wait(view(), pauseEnd, arrived);
    }
    arrived.clear();
    typeAhead_.clear();
    while (arrived.empty()) {
        platform_.wait(view(), std::nullopt, arrived);
    }
    lineEnd();
    if (screen_.width != startWidth_) {
        setTextWidth(startWidth_);
    }
    platform_.show(view());
    throw ProgramEnd{status, std::move(reason)};
}

}  // namespace lexumo
