#pragma once

#include <cstddef>
#include <string>

struct VTerm;
struct VTermScreen;

namespace lexumo::bench {

// What the terminal shows, kept up to date with the program's output
// (libvterm), so that the driver waits for what the screen shows, not for
// guessed byte patterns.
class Emulator {
public:
    Emulator(int rows, int columns);
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    void feed(const char* bytes, std::size_t size);

    // The visible printable ASCII characters, row by row, without blanks:
    // texts are found in it whether the cells are doubled or not.
    std::string text() const;

private:
    int rows_;
    int columns_;
    VTerm* vt_;
    VTermScreen* screen_;
};

}  // namespace lexumo::bench
