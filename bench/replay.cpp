// Writes a recording of a program's output (bench/driver/recording.h) to
// standard output, each update at its recorded moment after a first key,
// and computes nothing else: the floor of what that output costs the
// machine, however the program behind it was written. Ends after a second
// key.
//   replay RECORDING
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

#include "driver/recording.h"

namespace {

void awaitKey() {
    char key = 0;
    [[maybe_unused]] const ssize_t count = read(STDIN_FILENO, &key, 1);
}

void writeAll(const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t count = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (count <= 0) return;
        done += static_cast<std::size_t>(count);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: replay RECORDING\n");
        return 2;
    }
    try {
        const auto updates = lexumo::bench::readRecording(argv[1]);
        termios terminal{};
        if (tcgetattr(STDIN_FILENO, &terminal) == 0) {
            cfmakeraw(&terminal);
            tcsetattr(STDIN_FILENO, TCSANOW, &terminal);
        }
        awaitKey();
        timespec start{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        for (const auto& update : updates) {
            const long long at = start.tv_nsec + update.at.count();
            const timespec moment{start.tv_sec + static_cast<time_t>(at / 1'000'000'000),
                                  static_cast<long>(at % 1'000'000'000)};
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &moment, nullptr) != 0) {
            }
            writeAll(update.bytes);
        }
        awaitKey();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "replay: %s\n", failure.what());
        return 1;
    }
}
