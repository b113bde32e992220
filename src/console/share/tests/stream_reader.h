/*
 * Rebuilds a viewer's screen from the raw bytes of an event stream. Bytes are buffered until a
 * blank line closes an event; a frame event then updates the screen row by row and adds its
 * descriptions to a list, while beats and the end are only noted. State carries over between
 * calls, so one reader has to be fed one stream's bytes in order.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/screen.h"

namespace lexumo::testing {

inline int decode64(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    // Padding "=" also lands on 63, so the caller has to drop the bytes it stands for.
    return c == '+' ? 62 : 63;
}

// Follows the frame events of a stream as a viewer would.
struct StreamReader {
    // Rows that a frame leaves out keep their cells from earlier frames.
    Screen screen;
    int frames = 0;
    int beats = 0;
    bool ended = false;
    std::vector<std::string> meanings;  // the "d:", "s:" and "e:" parts, in order
    std::string rest;

    void take(const std::string& bytes) {
        rest += bytes;
        std::size_t end;
        // One chunk may hold several events or end inside one; the unfinished tail waits in rest
        // for the next call.
        while ((end = rest.find("\n\n")) != std::string::npos) {
            event(rest.substr(0, end));
            rest.erase(0, end + 2);
        }
    }

    void event(const std::string& text) {
        if (text.find("event: beat") != std::string::npos) {
            ++beats;
        } else if (text.find("event: end") != std::string::npos) {
            ended = true;
        }
        const std::size_t data = text.find("event: frame\ndata: ");
        if (data == std::string::npos) {
            return;
        }
        ++frames;
        // 19 is the length of the marker searched for above: 12 for the event line, 1 for the line
        // break, 6 for "data: ".
        std::string payload = text.substr(data + 19);
        screen.width = std::stoi(payload);
        std::size_t bar = payload.find('|');
        while (bar != std::string::npos) {
            const std::size_t next = payload.find('|', bar + 1);
            const std::string item = payload.substr(bar + 1, next == std::string::npos ? next : next - bar - 1);
            // Advanced before the branch below, whose continue would otherwise meet the same item
            // again.
            bar = next;
            if (item.starts_with("d:") || item.starts_with("s:") || item.starts_with("e:")) {
                meanings.push_back(item);
                continue;
            }
            const int row = std::stoi(item);
            const std::string cells = item.substr(item.find(':') + 1);
            std::vector<std::uint8_t> bytes;
            // Four characters give up to three bytes: "QR8=" gives 65 and 31, its last byte being
            // padding.
            for (std::size_t i = 0; i + 3 < cells.size(); i += 4) {
                const int group = decode64(cells[i]) << 18 | decode64(cells[i + 1]) << 12 |
                                  decode64(cells[i + 2]) << 6 | decode64(cells[i + 3]);
                bytes.push_back(static_cast<std::uint8_t>(group >> 16));
                if (cells[i + 2] != '=') bytes.push_back(static_cast<std::uint8_t>(group >> 8));
                if (cells[i + 3] != '=') bytes.push_back(static_cast<std::uint8_t>(group));
            }
            // Two bytes make a cell, character then colours: 65 and 31 put character 65 in column
            // 1 with foreground 15, background 1 and no blink.
            for (std::size_t c = 0; 2 * c + 1 < bytes.size(); ++c) {
                Cell& cell = screen.at(row, static_cast<int>(c) + 1);
                cell.ch = bytes[2 * c];
                cell.fg = bytes[2 * c + 1] & 15;
                cell.bg = (bytes[2 * c + 1] >> 4) & 7;
                cell.blink = (bytes[2 * c + 1] & 128) != 0;
            }
        }
    }
};

}  // namespace lexumo::testing
