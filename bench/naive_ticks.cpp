// The naive periodic timer: sleep one period, write the star, sleep the
// next period from there. Each tick comes late by the sleep's overshoot and
// the writing, and the next one starts from that late moment, so the
// lateness adds up. Tells its start on descriptor 3 as round_probe does.
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

constexpr int START_FD = 3;
constexpr int TICKS = 30;
constexpr std::chrono::nanoseconds PERIOD{static_cast<long long>(109.0 / 18.2065 * 1e9)};

void send(const std::string& bytes) {
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
}

}  // namespace

int main() {
    const auto start = std::chrono::steady_clock::now();
    const std::string line =
        "start " + std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count()) + "\n";
    [[maybe_unused]] const ssize_t written = write(START_FD, line.data(), line.size());
    close(START_FD);
    for (int tick = 1; tick <= TICKS; ++tick) {
        std::this_thread::sleep_for(PERIOD);
        send("\x1b[21;" + std::to_string(36 - tick) + "H*");
    }
}
