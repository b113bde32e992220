#pragma once

#include <string>

namespace lexumo {

constexpr int HUNDREDTHS_PER_DAY = 24 * 60 * 60 * 100;

// "hh:mm:ss", rounded to the nearest second with the carries into minutes and
// hours; 23:59:59.50 and later read 00:00:00.
std::string clockText(int hundredthsSinceMidnight);

// The machine's local time of day in hundredths of a second since midnight.
int localHundredthsSinceMidnight();

// The time of day in seconds with hundredths, in single precision.
float secondsSinceMidnight(int hundredthsSinceMidnight);

}  // namespace lexumo
