#include "time_of_day.h"

#include <algorithm>
#include <ctime>

namespace lexumo {

namespace {

void appendTwoDigits(std::string& text, int value) {
    text += static_cast<char>('0' + value / 10);
    text += static_cast<char>('0' + value % 10);
}

}  // namespace

std::string clockText(int hundredthsSinceMidnight) {
    const int seconds = (hundredthsSinceMidnight + 50) / 100 % (24 * 60 * 60);
    std::string text;
    appendTwoDigits(text, seconds / 3600);
    text += ':';
    appendTwoDigits(text, seconds / 60 % 60);
    text += ':';
    appendTwoDigits(text, seconds % 60);
    return text;
}

// Single-precision division, so the value is the nearest float to the exact
// quotient: the seed of the random generator depends on its every bit.
float secondsSinceMidnight(int hundredthsSinceMidnight) {
    return static_cast<float>(hundredthsSinceMidnight) / 100.0f;
}

// A leap second reads as the last second of its minute.
int localHundredthsSinceMidnight() {
    timespec moment{};
    clock_gettime(CLOCK_REALTIME, &moment);
    std::tm local{};
    localtime_r(&moment.tv_sec, &local);
    const int seconds = (local.tm_hour * 60 + local.tm_min) * 60 + std::min(local.tm_sec, 59);
    return seconds * 100 + static_cast<int>(moment.tv_nsec / 10'000'000);
}

}  // namespace lexumo
