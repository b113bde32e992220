/*
 * Turns the console's view into the text events of the viewers' stream. A snapshot copies the view
 * at one serial; frameEvent compares it with the snapshot a viewer was last sent and writes the
 * rows that differ, packed by rowCells and encoded by base64. The end and beat events carry no
 * image. No state is kept here, so the caller must hand in the very snapshot that stream was last
 * sent, or changed rows are left out.
 */
#include "share_frame.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "share_description.h"

namespace lexumo {
namespace {

// Rows count from 1 and take WIDE_COLUMNS cells of storage whatever the width, so row 2 starts at
// index WIDE_COLUMNS. Only `a.width` cells are compared: both screens must have the same width,
// which frameEvent sees to first.
bool sameRow(const Screen& a, const Screen& b, int row) {
    const auto start = a.cells.begin() + (row - 1) * WIDE_COLUMNS;
    return std::equal(start, start + a.width, b.cells.begin() + (row - 1) * WIDE_COLUMNS);
}

std::string rowCells(const Screen& screen, int row) {
    std::array<std::uint8_t, 2 * WIDE_COLUMNS> bytes{};
    for (int column = 1; column <= screen.width; ++column) {
        const Cell& cell = screen.at(row, column);
        bytes[2 * (column - 1)] = cell.ch;
        // The masks keep each part within its bits: fg 14 on bg 1 gives 14 | 16 = 30, and 158 with
        // blink. A wider bg would run into the blink bit.
        bytes[2 * (column - 1) + 1] =
            static_cast<std::uint8_t>((cell.fg & 15) | (cell.bg & 7) << 4 | (cell.blink ? 128 : 0));
    }
    return base64(bytes.data(), static_cast<std::size_t>(2 * screen.width));
}

}  // namespace

ShareSnapshot snapshotOf(const View& view, std::uint64_t serial) {
    ShareSnapshot snapshot{view.screen, view.cursorRow, view.cursorColumn, view.cursorVisible, serial, {}};
    if (view.description) {
        snapshot.description = *view.description;
    }
    return snapshot;
}

bool shows(const ShareSnapshot& snapshot, const View& view) {
    // The cursor is compared before the screen, so a moved cursor settles it without going through
    // the cells.
    return snapshot.cursorRow == view.cursorRow && snapshot.cursorColumn == view.cursorColumn &&
           snapshot.cursorVisible == view.cursorVisible && snapshot.screen == view.screen &&
           (view.description ? snapshot.description == *view.description : !snapshot.description);
}

std::string frameEvent(const ShareSnapshot& now, const ShareSnapshot* shownSnapshot, Instant sentAt) {
    const Screen& screen = now.screen;
    const Screen* shown = shownSnapshot ? &shownSnapshot->screen : nullptr;
    // After a change of width the rows a viewer has are of no use, so all are sent again.
    const bool full = shown == nullptr || shown->width != screen.width;
    std::string event = "id: " + std::to_string(now.serial) + "\nevent: frame\ndata: " +
                        std::to_string(screen.width) + ' ' + std::to_string(screen.border) + ' ' +
                        std::to_string(now.cursorRow) + ' ' + std::to_string(now.cursorColumn) + ' ' +
                        (now.cursorVisible ? '1' : '0');
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        // `full` must be tested first: it is true when `shown` is null, which keeps the null
        // pointer from being followed.
        if (full || !sameRow(screen, *shown, row)) {
            event += '|' + std::to_string(row) + ':' + rowCells(screen, row);
        }
    }
    // The empty line ends the event; until it comes, the browser holds the event back.
    return event + descriptionPart(now, shownSnapshot, sentAt) + "\n\n";
}

std::string endEvent(std::uint64_t serial) {
    return "id: " + std::to_string(serial) + "\nevent: end\ndata: ended\n\n";
}

// A beat has no id, so the viewer's last event id stays that of its frame. The data line is sent
// even when empty, as a browser drops an event without one.
std::string beatEvent(bool ask) {
    return ask ? "event: beat\ndata: alive?\n\n" : "event: beat\ndata: \n\n";
}

std::string base64(const std::uint8_t* bytes, std::size_t count) {
    constexpr std::string_view ALPHABET =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Rounded up to whole groups of three: 4 bytes make (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((count + 2) / 3 * 4);
    for (std::size_t i = 0; i < count; i += 3) {
        const std::size_t left = count - i;
        // Missing bytes count as zero bits and their characters become '='. The single byte 77
        // gives the indexes 19 and 16, so "TQ==".
        const unsigned group = static_cast<unsigned>(bytes[i]) << 16 |
                               (left > 1 ? static_cast<unsigned>(bytes[i + 1]) << 8 : 0u) |
                               (left > 2 ? static_cast<unsigned>(bytes[i + 2]) : 0u);
        text += ALPHABET[group >> 18 & 63];
        text += ALPHABET[group >> 12 & 63];
        text += left > 1 ? ALPHABET[group >> 6 & 63] : '=';
        text += left > 2 ? ALPHABET[group & 63] : '=';
    }
    return text;
}

}  // namespace lexumo
