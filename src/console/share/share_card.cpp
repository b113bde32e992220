/*
 * Turns the share's URL into a QR code and lays it out in text cells. qrCodeOf encodes the URL
 * into modules and qrCells packs them into half blocks, which shareCard sets beside the
 * instructions and shareMarginNote above the wrapped URL. showShareCard encodes before its first
 * wait, so a URL that cannot be encoded throws with nothing shown.
 */
#include "share_card.h"

#include <qrencode.h>

#include <memory>
#include <stdexcept>

namespace lexumo {
namespace {

constexpr std::uint8_t LIGHT = 15;  // bright white, the foreground of the blocks
constexpr std::uint8_t DARK = 0;    // black, the background behind them
constexpr unsigned char UPPER_HALF = 223;
constexpr unsigned char LOWER_HALF = 220;
constexpr unsigned char FULL_BLOCK = 219;

void putText(Screen& screen, int row, int column, std::string_view text, std::uint8_t fg) {
    // Text running past the right edge is cut; row and column must already be on the screen.
    for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) <= screen.width; ++i) {
        Cell& cell = screen.at(row, column + static_cast<int>(i));
        cell = Cell{static_cast<unsigned char>(text[i]), fg, 0, false};
    }
}

}  // namespace

QrCode qrCodeOf(std::string_view url) {
    std::string capitals(url);
    for (char& c : capitals) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    // Version 0 lets the library pick the smallest code that holds the text.
    const std::unique_ptr<QRcode, void (*)(QRcode*)> encoded(
        QRcode_encodeString(capitals.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1), &QRcode_free);
    if (!encoded) {
        throw std::runtime_error("the share's QR code cannot be made");
    }
    QrCode code{encoded->version, encoded->width, {}};
    code.dark.resize(static_cast<std::size_t>(code.size * code.size));
    for (std::size_t i = 0; i < code.dark.size(); ++i) {
        // Only the low bit says dark; the others tell the module's role.
        code.dark[i] = (encoded->data[i] & 1) != 0;
    }
    return code;
}

QrCells qrCells(const QrCode& code) {
    const int modules = code.size + 2 * QR_QUIET_MODULES;
    // Outside the code counts as light, which makes the quiet zone; the bounds come first because
    // code.at checks none.
    const auto light = [&](int row, int column) {
        const int r = row - QR_QUIET_MODULES;
        const int c = column - QR_QUIET_MODULES;
        const bool inside = r >= 0 && r < code.size && c >= 0 && c < code.size;
        return !(inside && code.at(r, c));
    };
    QrCells cells{(modules + 1) / 2, modules, {}};
    for (int row = 0; row < cells.rows; ++row) {
        for (int column = 0; column < modules; ++column) {
            const bool top = light(2 * row, column);
            // A code of 25 modules has 33 with its quiet zone and takes 17 rows; the last has
            // module row 32 on top and nothing below, so its lower half stays black.
            const bool bottom = 2 * row + 1 < modules && light(2 * row + 1, column);
            const unsigned char ch = top && bottom ? FULL_BLOCK : top ? UPPER_HALF : bottom ? LOWER_HALF : ' ';
            cells.cells.push_back(Cell{ch, LIGHT, DARK, false});
        }
    }
    return cells;
}

Screen shareCard(const std::string& url, const QrCode& code) {
    Screen screen;
    screen.width = WIDE_COLUMNS;
    const QrCells qr = qrCells(code);
    // A code too tall for the screen starts at row 1 and loses its last rows in the loop.
    const int top = std::max(1, (SCREEN_ROWS - 3 - qr.rows) / 2 + 1);
    for (int row = 0; row < qr.rows && top + row <= SCREEN_ROWS; ++row) {
        for (int column = 0; column < qr.columns && column + 2 <= WIDE_COLUMNS; ++column) {
            screen.at(top + row, column + 2) = qr.cells[static_cast<std::size_t>(row * qr.columns + column)];
        }
    }
    const int left = qr.columns + 5;
    putText(screen, top + 1, left, "LEXUMO 91 on every phone", 15);
    putText(screen, top + 3, left, "Phones on the same Wi-Fi", 7);
    putText(screen, top + 4, left, "scan the code or open the", 7);
    putText(screen, top + 5, left, "address below to follow", 7);
    putText(screen, top + 6, left, "the game live.", 7);
    putText(screen, top + qr.rows - 2, left, "Press any key to start.", 14);
    // A URL wider than the screen starts at column 1 and putText cuts its end.
    const int urlColumn = std::max(1, (WIDE_COLUMNS - static_cast<int>(url.size())) / 2 + 1);
    putText(screen, std::min(SCREEN_ROWS, top + qr.rows + 1), urlColumn, url, 11);
    return screen;
}

MarginNote shareMarginNote(const std::string& url, const QrCode& code) {
    const QrCells qr = qrCells(code);
    // Rounds up: 40 characters at 33 columns take two rows.
    const int urlRows = (static_cast<int>(url.size()) + qr.columns - 1) / qr.columns;
    MarginNote note{qr.rows + urlRows, qr.columns, {}};
    for (const Cell& cell : qr.cells) {
        note.cells.push_back(TermCell{cell.ch, cell.fg, cell.bg});
    }
    // Blanks fill the last row, so the cells number exactly rows times columns.
    for (int i = 0; i < urlRows * qr.columns; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const char ch = at < url.size() ? url[at] : ' ';
        note.cells.push_back(TermCell{static_cast<unsigned char>(ch), 11, 0});
    }
    return note;
}

void showShareCard(Platform& platform, const std::string& url) {
    const Screen card = shareCard(url, qrCodeOf(url));
    std::vector<std::string> keys;
    // A wait may end without a key, so the loop asks again; the key is dropped on return.
    while (keys.empty()) {
        platform.wait(View{card, 1, 1, false}, std::nullopt, keys);
    }
}

}  // namespace lexumo
