#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lexumo::testing {

// The bytes of the file at `path`; "" when there is none.
std::string fileBytes(const std::filesystem::path& path);

void writeBytes(const std::filesystem::path& path, std::string_view bytes);

// The names in `directory`, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& directory);

}  // namespace lexumo::testing
