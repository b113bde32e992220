#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace lexumo::bench {

// A stretch of a program's output for bench/replay: each update's moment,
// counted from the stretch's start, and its bytes. On file, per update, the
// moment in nanoseconds and the length as two decimal numbers on a line,
// then the bytes.
struct RecordedUpdate {
    std::chrono::nanoseconds at;
    std::string bytes;
};

void writeRecording(const std::string& path, const std::vector<RecordedUpdate>& updates);
std::vector<RecordedUpdate> readRecording(const std::string& path);

}  // namespace lexumo::bench
