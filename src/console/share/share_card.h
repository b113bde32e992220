#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/margin_note.h"
#include "console/platform.h"

namespace lexumo {

// A QR code's modules, without its quiet zone.
struct QrCode {
    int version = 0;
    int size = 0;  // modules a side
    std::vector<bool> dark;  // row by row

    bool at(int row, int column) const { return dark[static_cast<std::size_t>(row * size + column)]; }
};

// The QR code of `url`, in capitals so that it takes the compact
// alphanumeric mode (scheme, host and token read the same in either case),
// at the low error correction level. Throws std::runtime_error.
QrCode qrCodeOf(std::string_view url);

// The modules a quiet zone takes on each side.
constexpr int QR_QUIET_MODULES = 4;

// The code with its quiet zone as cells: two modules a cell, one above
// the other, dark modules black and light ones bright white, whatever the
// colours around. Each text row is one row of cells.
struct QrCells {
    int rows = 0;
    int columns = 0;
    std::vector<Cell> cells;  // row by row
};
QrCells qrCells(const QrCode& code);

// The front end's share screen: the code, the URL and where the phones
// must be. Not a console screen: it is shown before the game starts.
Screen shareCard(const std::string& url, const QrCode& code);

// The code with the URL under it, cut to the code's width, for a front
// end to keep beside the image for late joiners.
MarginNote shareMarginNote(const std::string& url, const QrCode& code);

// Shows `shareCard` on `platform` until a key, which it takes.
void showShareCard(Platform& platform, const std::string& url);

}  // namespace lexumo
