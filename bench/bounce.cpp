// Sends back every byte it reads, at once: the floor of a key's echo on
// this machine's pseudo-terminals, with no program work in between.
#include <termios.h>
#include <cstddef>
#include <unistd.h>

int main() {
    termios terminal{};
    if (tcgetattr(STDIN_FILENO, &terminal) == 0) {
        cfmakeraw(&terminal);
        tcsetattr(STDIN_FILENO, TCSANOW, &terminal);
    }
    char bytes[256];
    for (ssize_t count; (count = read(STDIN_FILENO, bytes, sizeof bytes)) > 0;) {
        if (write(STDOUT_FILENO, bytes, static_cast<std::size_t>(count)) != count) return 1;
    }
}
