#pragma once

#include <span>
#include <string_view>

namespace lexumo {

// A file of the page built into the program: its name and its bytes.
struct EmbeddedFile {
    std::string_view name;
    std::string_view bytes;
};

// The share's page (src/console/share/page), the pages' toolkit
// (src/console/page) and the constants made from the C++, as the build
// found them; written by embed_files.cmake.
extern const std::span<const EmbeddedFile> SHARE_PAGE_SOURCES;

}  // namespace lexumo
