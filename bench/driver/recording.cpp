/*
 * Saves updates as a header line plus raw bytes and loads them back, throwing when the file cannot
 * be written, opened or parsed.
 */
#include "recording.h"

#include <fstream>
#include <stdexcept>

namespace lexumo::bench {

void writeRecording(const std::string& path, const std::vector<RecordedUpdate>& updates) {
    std::ofstream file(path, std::ios::binary);
    for (const RecordedUpdate& update : updates) {
        file << update.at.count() << ' ' << update.bytes.size() << '\n' << update.bytes;
    }
    if (!file) throw std::runtime_error("cannot write the recording " + path);
}

std::vector<RecordedUpdate> readRecording(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read the recording " + path);
    std::vector<RecordedUpdate> updates;
    long long at = 0;
    std::size_t size = 0;
    // get() takes just the one newline, so bytes that begin with blanks or digits stay whole:
    // "1500 3", a newline, then "abc".
    while (file >> at >> size && file.get() == '\n') {
        std::string bytes(size, '\0');
        if (!file.read(bytes.data(), static_cast<std::streamsize>(size))) break;
        updates.push_back({std::chrono::nanoseconds(at), std::move(bytes)});
    }
    // A bad number or separator stops the loop before the end of the file.
    if (!file.eof()) throw std::runtime_error("a broken recording: " + path);
    return updates;
}

}  // namespace lexumo::bench
