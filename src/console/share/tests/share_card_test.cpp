/*
 * Builds the QR code of the longest default address and checks it at three stages: the size of the
 * code, the character cells that draw it, and the finished card as text. The same address feeds
 * all three, so the largest expected code is the one tested.
 */
#include <gtest/gtest.h>

#include "console/share/share_card.h"
#include "console/testing/screen_text.h"

namespace lexumo {
namespace {

// The longest default address: a private IPv4 address of 15 characters
// and a five-digit port.
const std::string LONGEST_URL = "http://192.168.100.200:65535/S/abcdefghijklmnopqrstuvwxyz";

TEST(ShareCard, TheCodeOfTheLongestDefaultUrlIsVersionThreeAtMost) {
    const QrCode code = qrCodeOf(LONGEST_URL);
    EXPECT_LE(code.version, 3);
    EXPECT_EQ(code.size, 17 + 4 * code.version);
}

// Reads the modules back from the half blocks.
TEST(ShareCard, CellsHoldEveryModuleInsideAQuietZone) {
    const QrCode code = qrCodeOf(LONGEST_URL);
    const QrCells cells = qrCells(code);
    const int modules = code.size + 2 * QR_QUIET_MODULES;
    ASSERT_EQ(cells.columns, modules);
    // One cell stacks two modules. The module count is odd (a version 3 code has 17 + 4 * 3 = 29,
    // plus an even margin), so it is rounded up and the last row of cells uses its top half alone.
    ASSERT_EQ(cells.rows, (modules + 1) / 2);
    for (int row = 0; row < modules; ++row) {
        for (int column = 0; column < modules; ++column) {
            // Integer division comes first: module rows 6 and 7 both read cell row 3.
            const Cell& cell = cells.cells[static_cast<std::size_t>(row / 2 * modules + column)];
            ASSERT_EQ(cell.fg, 15);
            ASSERT_EQ(cell.bg, 0);
            // In code page 437, 219 is the full block, 223 the upper half and 220 the lower half;
            // the lit part is a light module.
            const bool lightTop = cell.ch == 219 || cell.ch == 223;
            const bool lightBottom = cell.ch == 219 || cell.ch == 220;
            const bool light = row % 2 == 0 ? lightTop : lightBottom;
            const int r = row - QR_QUIET_MODULES;
            const int c = column - QR_QUIET_MODULES;
            const bool inside = r >= 0 && r < code.size && c >= 0 && c < code.size;
            EXPECT_EQ(light, !(inside && code.at(r, c))) << row << "," << column;
        }
    }
}

TEST(ShareCard, ShowsTheUrlAndWhereThePhonesMustBe) {
    const Screen card = shareCard(LONGEST_URL, qrCodeOf(LONGEST_URL));
    const std::string all = testing::screenText(card);
    EXPECT_NE(all.find(LONGEST_URL), std::string::npos) << all;
    EXPECT_NE(all.find("same Wi-Fi"), std::string::npos) << all;
}

}  // namespace
}  // namespace lexumo
