// The naive periodic timer: sleep one period, write the star, sleep the
// next period from there. Each tick comes late by the sleep's overshoot and
// the writing, and the next one starts from that late moment, so the
// lateness adds up. Tells its start on descriptor 3 as round_probe does.
//   naive_ticks [TICKS [SECONDS]]   (30 ticks of the round clock's period)
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "clock/round_clock.h"
#include "console/ticker.h"

namespace {

constexpr int START_FD = 3;

void send(const std::string& bytes) {
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    const int ticks = argc > 1 ? std::atoi(argv[1]) : lexumo::CLOCK_START - lexumo::CLOCK_END;
    const auto period = lexumo::tickerPeriod(argc > 2 ? std::atoi(argv[2]) : lexumo::TICK_SECONDS);
    if (ticks < 1 || !period) return 2;
    const auto start = std::chrono::steady_clock::now();
    const auto length = lexumo::systemTickMoment(start, *period) - start;
    const std::string line =
        "start " + std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count()) + "\n";
    [[maybe_unused]] const ssize_t written = write(START_FD, line.data(), line.size());
    close(START_FD);
    for (int tick = 1; tick <= ticks; ++tick) {
        std::this_thread::sleep_for(length);
        send("\x1b[21;" + std::to_string(36 - tick) + "H*");
    }
}
