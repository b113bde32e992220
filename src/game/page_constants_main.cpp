// Writes lexumo_constants.mjs, the module through which the pages take what
// the C++ defines: the VGA picture's palette, cells, cursor and blink, the
// round clock's stars and ticks, the bell. Run at build time; under the web
// build by node.
#include <cstdio>

#include "clock/round_clock.h"
#include "console/bell_tone.h"
#include "console/platform.h"
#include "console/vga/image_scale.h"
#include "console/vga/text_image.h"
#include "console/vga/vga_palette.h"

namespace {

// Takes the value as long long, so one format serves constants of any integer type and a character
// code is written as a number, not as a character. A fraction would be cut off here, so a value
// that may have one needs a printf of its own.
void constant(const char* name, long long value) {
    std::printf("export const %s = %lld;\n", name, value);
}

}  // namespace

int main() {
    using namespace lexumo;
    std::printf("// Made at build time from the C++ definitions; not edited.\n\n");
    std::printf("// The sixteen text colours as 0xRRGGBB.\nexport const PALETTE = [");
    // The separator goes before each colour but the first, and two padded hex digits a channel
    // keep the places fixed: red 0, green 170, blue 0 comes out as 0x00aa00.
    for (std::size_t i = 0; i < VGA_PALETTE.size(); ++i) {
        const Rgb colour = VGA_PALETTE[i];
        std::printf("%s0x%02x%02x%02x", i ? ", " : "", colour.r, colour.g, colour.b);
    }
    std::printf("];\n\n// The text mode's picture.\n");
    constant("SCREEN_ROWS", SCREEN_ROWS);
    constant("WIDE_COLUMNS", WIDE_COLUMNS);
    constant("NARROW_COLUMNS", NARROW_COLUMNS);
    constant("IMAGE_WIDTH", IMAGE_WIDTH);
    constant("IMAGE_HEIGHT", IMAGE_HEIGHT);
    constant("CELL_HEIGHT", CELL_HEIGHT);
    constant("CELL_DOTS", CELL_DOTS);
    constant("GLYPH_WIDTH", GLYPH_WIDTH);
    constant("CURSOR_FIRST_LINE", CURSOR_FIRST_LINE);
    constant("CURSOR_LAST_LINE", CURSOR_LAST_LINE);
    constant("FIRST_LINE_GLYPH", FIRST_LINE_GLYPH);
    constant("LAST_LINE_GLYPH", LAST_LINE_GLYPH);
    constant("BORDER_LINES", BORDER_LINES);
    constant("SHOWN_ASPECT_WIDTH", SHOWN_ASPECT_WIDTH);
    constant("SHOWN_ASPECT_HEIGHT", SHOWN_ASPECT_HEIGHT);
    std::printf("\n// Blink phases last this many frames of FRAME_DOTS dots at DOT_CLOCK_HZ.\n");
    constant("DOT_CLOCK_HZ", DOT_CLOCK_HZ);
    constant("FRAME_DOTS", FRAME_DOTS);
    constant("BLINK_FRAMES", BLINK_FRAMES);
    constant("CURSOR_FRAMES", CURSOR_FRAMES);
    std::printf("\n// The round clock: a star each tick but the last, which ends the round.\n");
    // Both counts come from the same two bounds, so they stay one apart when the clock changes:
    // bounds 30 apart give 30 ticks and 29 stars.
    constant("ROUND_TICKS", CLOCK_START - CLOCK_END);
    constant("CLOCK_STARS", CLOCK_START - CLOCK_END - 1);
    constant("TICK_SECONDS", TICK_SECONDS);
    std::printf("\n// The PC speaker's beep.\n");
    // Does not go through constant(), which would drop a fraction; %g keeps six significant
    // digits, so 1234.567 would be written as 1234.57.
    std::printf("export const BELL_PITCH_HZ = %g;\n", BELL_PITCH_HZ);
    constant("BELL_TONE_MS", BELL_TONE_MS);
    constant("BELL_GAP_MS", BELL_GAP_MS);
}
