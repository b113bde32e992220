/*
 * Groups a half-open range of chunks, which must lie within the vector, into updates that can then
 * become a recording.
 */
#include "updates.h"

namespace lexumo::bench {

std::vector<Update> updatesOf(const std::vector<Chunk>& chunks, std::size_t from, std::size_t to) {
    std::vector<Update> updates;
    for (std::size_t i = from; i < to; ++i) {
        // The gap counts from the update's latest chunk, not its first: chunks at 0, 15 and 30 ms
        // make one update though it spans 30, and one at 55 ms opens the next.
        if (updates.empty() || chunks[i].at - updates.back().last > UPDATE_GAP) {
            updates.push_back({chunks[i].at, chunks[i].at, {}});
        }
        updates.back().last = chunks[i].at;
        updates.back().bytes += chunks[i].bytes;
    }
    return updates;
}

std::size_t bytesOf(const std::vector<Chunk>& chunks, std::size_t from, std::size_t to) {
    std::size_t bytes = 0;
    for (std::size_t i = from; i < to; ++i) bytes += chunks[i].bytes.size();
    return bytes;
}

std::vector<RecordedUpdate> recordingOf(const std::vector<Update>& updates, Instant start) {
    std::vector<RecordedUpdate> recording;
    for (const Update& update : updates) {
        recording.push_back({std::chrono::duration_cast<std::chrono::nanoseconds>(update.first - start), update.bytes});
    }
    return recording;
}

}  // namespace lexumo::bench
