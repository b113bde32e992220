#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/program_end.h"
#include "terminal.h"

namespace lexumo {

// Feeds what the terminal sent to the key decoder. End of input or an
// input error means the terminal is gone.
void TerminalPlatform::readInput(std::vector<std::string>& keys) {
    char bytes[256];
    const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
    if (count > 0) {
        lastByte_ = now();
        const std::size_t before = keys.size();
        decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(count)), keys);
        // The suspend key is the platform's: the program never sees it.
        const auto first = keys.begin() + static_cast<std::ptrdiff_t>(before);
        const auto kept = std::remove(first, keys.end(), SUSPEND_KEY);
        suspendKeyTyped_ = suspendKeyTyped_ || kept != keys.end();
        keys.erase(kept, keys.end());
        return;
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
        return;
    }
    throw ProgramEnd{EXIT_TERMINAL_LOST};
}

}  // namespace lexumo
