#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "measure_time.h"
#include "recording.h"

namespace lexumo::bench {

// One read from the terminal: when it came and what it held.
struct Chunk {
    Instant at;
    std::string bytes;
};

// One update of the screen: the chunks that came close together.
struct Update {
    Instant first;
    Instant last;
    std::string bytes;
};

// Chunks closer together than this belong to one update.
constexpr Duration UPDATE_GAP = milliseconds(20);

// The chunks [from, to) grouped into updates.
std::vector<Update> updatesOf(const std::vector<Chunk>& chunks, std::size_t from, std::size_t to);

// The bytes of the chunks [from, to).
std::size_t bytesOf(const std::vector<Chunk>& chunks, std::size_t from, std::size_t to);

// The updates as a recording for bench/replay, their moments counted from
// `start`.
std::vector<RecordedUpdate> recordingOf(const std::vector<Update>& updates, Instant start);

}  // namespace lexumo::bench
