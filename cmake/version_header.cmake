# The program's version, from project(VERSION), for --version.
file(CONFIGURE OUTPUT "${LEXUMO_GENERATED_DIR}/version.h" @ONLY CONTENT [=[
// Made by the configure step from the project's version; not edited.
#pragma once

#include <string_view>

namespace lexumo {

inline constexpr std::string_view PROGRAM_VERSION = "@PROJECT_VERSION@";

}  // namespace lexumo
]=])
