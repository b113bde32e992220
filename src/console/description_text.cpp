/*
 * Turns a screen into plain lines of text and a screen's description into one JSON object.
 * descriptionJson builds the object from small helpers, one for each nested part, and the texts in
 * it pass through jsonText, which does the escaping and the change to UTF-8.
 */
#include "description_text.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "cp437.h"
#include "number_text.h"

namespace lexumo {
namespace {

// Indexed by the value of ScreenKind, so the order must follow that enum; a new kind needs its
// name at the same place.
constexpr std::array<const char*, 12> KIND_NAMES = {
    "text", "title", "count", "initials", "getready", "round", "timeup", "lastboard", "scores", "totals", "final",
    "error"};

// Shades, blocks and box lines draw frames, not words.
bool drawsLines(unsigned char ch) {
    return ch < 32 || (ch >= 176 && ch <= 223) || ch == 255;
}

std::string jsonList(const std::vector<std::string>& texts) {
    std::string out = "[";
    for (const std::string& text : texts) {
        // Longer than the bracket means an item is already there; even an empty text leaves its
        // two quotes, so the comma is not missed.
        out += out.size() > 1 ? "," : "";
        out += jsonText(text);
    }
    return out + ']';
}

long long milliseconds(Duration length) {
    // A moment before the clock's start would give a negative length; it is sent as 0. Parts of a
    // millisecond are cut off.
    return std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(length).count());
}

std::string totalText(float total) {
    std::string text = numberText(total);
    // Drops the one blank a number's text may begin with, so " 12" becomes "12"; a text that
    // begins otherwise stays whole.
    return text.front() == ' ' ? text.substr(1) : text;
}

std::string clockJson(const DescribedClock& clock, Instant at) {
    return "{\"stars\":" + std::to_string(clock.stars) +
           ",\"elapsed\":" + std::to_string(milliseconds(at - clock.started)) +
           ",\"interval\":" + std::to_string(milliseconds(clock.interval)) + '}';
}

std::string playersJson(const std::vector<DescribedPlayer>& players) {
    std::string out = "[";
    for (std::size_t i = 0; i < players.size(); ++i) {
        out += i ? ",[" : "[";
        out += jsonText(players[i].initials) + ',' + jsonText(totalText(players[i].total)) + ']';
    }
    return out + ']';
}

}  // namespace

std::vector<std::string> screenLines(const Screen& screen) {
    std::vector<std::string> lines;
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        std::string line;
        for (int column = 1; column <= screen.width; ++column) {
            const unsigned char ch = screen.at(row, column).ch;
            const bool blank = ch == ' ' || drawsLines(ch);
            if (!blank) {
                line += static_cast<char>(ch);
            } else if (!line.empty() && line.back() != ' ') {
                // A blank is added only after a glyph, so blanks at the left vanish and at most
                // one is left at the end, which is taken off below. A row with "A", three blanks,
                // "B" and a frame line gives "A B".
                line += ' ';
            }
        }
        if (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        if (!line.empty()) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

std::string jsonText(const std::string& cp437) {
    std::string out = "\"";
    for (const char c : cp437) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 32 || c == '|') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            appendUtf8(out, cp437ToUnicode(byte));
        }
    }
    return out + '"';
}

std::string descriptionJson(const ScreenDescription& meaning, Instant at) {
    std::string out = "{\"kind\":\"" + std::string(KIND_NAMES[static_cast<std::size_t>(meaning.kind)]) +
                      "\",\"round\":" + std::to_string(meaning.round);
    if (!meaning.faces.empty()) out += ",\"faces\":" + jsonList(meaning.faces);
    if (meaning.clock) out += ",\"clock\":" + clockJson(*meaning.clock, at);
    out += ",\"players\":" + playersJson(meaning.players) + ",\"prompt\":" + jsonText(meaning.prompt);
    if (!meaning.player.empty()) out += ",\"player\":" + jsonText(meaning.player);
    // Tests that an entry exists, not that it has text, so a line just begun is sent as "".
    if (meaning.entry) out += ",\"entry\":" + jsonText(*meaning.entry);
    if (!meaning.rules.empty()) out += ",\"rules\":" + jsonList(meaning.rules);
    if (!meaning.message.empty()) out += ",\"message\":" + jsonText(meaning.message);
    if (!meaning.lines.empty()) out += ",\"lines\":" + jsonList(meaning.lines);
    return out + '}';
}

}  // namespace lexumo
