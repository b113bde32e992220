/*
 * Small file helpers for tests, reading and writing bytes in binary mode, without newline
 * translation.
 */
#include "console/testing/files.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace lexumo::testing {

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
    // Replaces what the file held; the temporary stream closes, and so flushes, at the end of the
    // statement.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> namesIn(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator promises no order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace lexumo::testing
