// A share on loopback driven line by line from standard input, for the
// browser tests: "frame N" publishes the N-th test image and describes it
// on standard output; "picture N TEXT CURSOR" gives the VGA picture of the
// N-th image in the blink phases TEXT and CURSOR (1 shown, 0 hidden), its
// palette numbers row by row in base64; "end" ends the share; the end of
// input stops it.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "console/share/share_frame.h"
#include "console/share/share_look.h"
#include "console/share/share_server.h"
#include "console/vga/text_image.h"

namespace {

// Every glyph and colour turns up over a few images.
lexumo::Screen testImage(int n) {
    lexumo::Screen screen;
    // Even images are wide and odd ones narrow, so consecutive numbers also exercise a change of
    // width.
    screen.width = n % 2 == 0 ? lexumo::WIDE_COLUMNS : lexumo::NARROW_COLUMNS;
    screen.border = n % 16;
    for (int row = 1; row <= lexumo::SCREEN_ROWS; ++row) {
        for (int column = 1; column <= screen.width; ++column) {
            lexumo::Cell& cell = screen.at(row, column);
            // The image depends on n alone, so a test can ask for the same one again. For n = 16,
            // the cell at row 1, column 1 gets character 186, foreground 2, background 3 and
            // blink, since 1 + 16 is a multiple of 17.
            cell.ch = static_cast<unsigned char>((row * 7 + column * 3 + n * 11) % 256);
            cell.fg = static_cast<std::uint8_t>((row + column + n) % 16);
            cell.bg = static_cast<std::uint8_t>((row * 3 + n) % 8);
            cell.blink = (row * column + n) % 17 == 0;
        }
    }
    return screen;
}

long long millisecondsNow() {
    // Wall-clock time, because a reader in another process can compare it with its own clock; a
    // steady clock has no epoch they share.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string describe(const lexumo::Screen& screen) {
    std::string bytes;
    for (const lexumo::Cell& cell : screen.cells) {
        bytes += static_cast<char>(cell.ch);
        // Packs the colours as a VGA text attribute: foreground in bits 0 to 3, background in bits
        // 4 to 6, blink in bit 7. Foreground 2 on background 3 with blink gives 2 + 48 + 128 =
        // 178. The background must stay below 8 or it would run into the blink bit.
        bytes += static_cast<char>(cell.fg | cell.bg << 4 | (cell.blink ? 128 : 0));
    }
    return lexumo::base64(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main() {
    const lexumo::VgaFont font = lexumo::loadVgaFont(std::string(lexumo::DEFAULT_FONT_PATH));
    const lexumo::ShareLook look = lexumo::shareLook(font);
    lexumo::ShareServer server(lexumo::ShareAddress{"127.0.0.1", 0}, look);
    std::cout << "{\"url\":\"" << server.url() << "\"}" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.starts_with("frame ")) {
            const int n = std::stoi(line.substr(6));
            const lexumo::Screen screen = testImage(n);
            const bool cursor = n % 3 == 0;
            server.publish(lexumo::View{screen, 5, 10, cursor});
            std::cout << "{\"image\":" << n << ",\"at\":" << millisecondsNow() << ",\"width\":" << screen.width
                      << ",\"border\":" << screen.border << ",\"cells\":\"" << describe(screen) << "\"}"
                      << std::endl;
        } else if (line.starts_with("picture ")) {
            int n = 0, text = 1, cursor = 1;
            std::sscanf(line.c_str(), "picture %d %d %d", &n, &text, &cursor);
            const lexumo::Screen screen = testImage(n);
            auto image = std::make_unique<lexumo::TextImage>();
            lexumo::drawTextImage(*image, font, lexumo::View{screen, 5, 10, n % 3 == 0},
                                  lexumo::BlinkPhases{text != 0, cursor != 0});
            std::cout << "{\"picture\":\"" << lexumo::base64(image->dots.data(), image->dots.size()) << "\"}"
                      << std::endl;
        } else if (line == "end") {
            server.end();
            std::cout << "{\"ended\":true}" << std::endl;
        } else if (line == "viewers") {
            std::cout << "{\"viewers\":" << server.viewerCount() << "}" << std::endl;
        }
    }
}
