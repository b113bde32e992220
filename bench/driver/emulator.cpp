/*
 * Feeds the program's output to libvterm and reads the resulting screen back cell by cell as text
 * to search in.
 */
#include "emulator.h"

#include <vterm.h>

namespace lexumo::bench {

Emulator::Emulator(int rows, int columns) : rows_(rows), columns_(columns), vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    // libvterm wants the screen reset before its first use.
    vterm_screen_reset(screen_, 1);
}

Emulator::~Emulator() {
    vterm_free(vt_);
}

void Emulator::feed(const char* bytes, std::size_t size) {
    vterm_input_write(vt_, bytes, size);
}

std::string Emulator::text() const {
    std::string text;
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
            const uint32_t ch = cell.chars[0];
            // Empty and non-ASCII cells add nothing and rows join without a break, so "TIME UP"
            // reads "TIMEUP".
            if (ch > ' ' && ch < 127) text += static_cast<char>(ch);
        }
    }
    return text;
}

}  // namespace lexumo::bench
