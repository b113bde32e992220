/*
 * Writes what a screen means as the last part of a frame event. descriptionPart compares the new
 * snapshot with the one the viewer was last sent and picks nothing, the stars alone or the whole
 * JSON object. The sending time takes no part in that comparison, so time passing sends nothing by
 * itself. screenLines keeps its text in code page 437, because jsonText does the change to UTF-8.
 */
#include "share_description.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "console/cp437.h"
#include "console/number_text.h"
#include "share_frame.h"

namespace lexumo {
namespace {

// Indexed by the value of ScreenKind, so the order must follow that enum.
constexpr std::array<const char*, 6> KIND_NAMES = {"text", "round", "timeup", "lastboard", "scores", "totals"};

// Shades, blocks and box lines draw frames, not words.
bool drawsLines(unsigned char ch) {
    // In code page 437, 176 to 223 are the shades, box lines and blocks, and 255 is a blank.
    return ch < 32 || (ch >= 176 && ch <= 223) || ch == 255;
}

// A JSON string of code page 437 text; characters below 32 are kept as
// the controls they are (a line end between two lines of a prompt). "|" is
// escaped too: it separates the parts of a frame event.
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

std::string jsonList(const std::vector<std::string>& texts) {
    std::string out = "[";
    for (const std::string& text : texts) {
        // Anything longer than the bracket means a text came before: even an empty one adds its
        // two quotes.
        out += (out.size() > 1 ? "," : "") + jsonText(text);
    }
    return out + ']';
}

long long milliseconds(Duration length) {
    // A start later than the sending time gives 0, not a negative length.
    return std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(length).count());
}

std::string totalText(float total) {
    std::string text = numberText(total);
    return text.front() == ' ' ? text.substr(1) : text;
}

std::string json(const ScreenDescription& meaning, const Screen& screen, Instant sentAt) {
    std::string out = "{\"kind\":\"" + std::string(KIND_NAMES[static_cast<std::size_t>(meaning.kind)]) +
                      "\",\"round\":" + std::to_string(meaning.round);
    if (!meaning.faces.empty()) {
        out += ",\"faces\":" + jsonList(meaning.faces);
    }
    if (meaning.clock) {
        // Times go out as lengths counted up to sentAt, so the viewer's clock need not agree with
        // this one.
        out += ",\"clock\":{\"stars\":" + std::to_string(meaning.clock->stars) +
               ",\"elapsed\":" + std::to_string(milliseconds(sentAt - meaning.clock->started)) +
               ",\"interval\":" + std::to_string(milliseconds(meaning.clock->interval)) + '}';
    }
    out += ",\"players\":[";
    for (std::size_t i = 0; i < meaning.players.size(); ++i) {
        out += (i ? ",[" : "[") + jsonText(meaning.players[i].initials) + ',' +
               jsonText(totalText(meaning.players[i].total)) + ']';
    }
    out += "],\"prompt\":" + jsonText(meaning.prompt);
    if (meaning.kind == ScreenKind::Text) {
        out += ",\"lines\":" + jsonList(screenLines(screen));
    }
    return out + '}';
}

// True when `a` and `b` differ in nothing but the stars of the clock, and
// for text screens in nothing of their text.
bool sameButStars(const ShareSnapshot& a, const ShareSnapshot& b) {
    // Giving the copy a's stars lets the rest decide, and a clock on one side only still counts as
    // a difference. Both descriptions must be set, which descriptionPart checks first.
    ScreenDescription starless = *b.description;
    if (starless.clock && a.description->clock) {
        starless.clock->stars = a.description->clock->stars;
    }
    return *a.description == starless &&
           (a.description->kind != ScreenKind::Text || screenLines(a.screen) == screenLines(b.screen));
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
                // A blank is added only after a word, so leading blanks vanish and at most one is
                // left to trim at the end.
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

std::string descriptionPart(const ShareSnapshot& now, const ShareSnapshot* shown, Instant sentAt) {
    if (!now.description) {
        return {};
    }
    if (shown && shown->description && sameButStars(now, *shown)) {
        // Being equal but for the stars means both have a clock or neither does, so the shown
        // clock is there to read. Going from 4 stars to 5 gives "|s:5".
        const auto& clock = now.description->clock;
        return clock && clock->stars != shown->description->clock->stars ? "|s:" + std::to_string(clock->stars)
                                                                          : std::string();
    }
    return "|d:" + json(*now.description, now.screen, sentAt);
}

}  // namespace lexumo
