# Writes OUTPUT, a C++ source that holds the bytes of FILES (paths joined
# by commas) as SHARE_PAGE_SOURCES (share_page_sources.h), each under its
# file name.
string(REPLACE "," ";" FILES "${FILES}")
set(entries "")
set(n 0)
foreach(file ${FILES})
  get_filename_component(name ${file} NAME)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" bytes "${hex}")
  string(APPEND entries "    {\"${name}\", {\"${bytes}\", ${size}}},\n")
  math(EXPR n "${n} + 1")
endforeach()
file(WRITE ${OUTPUT}.new "// Written by embed_files.cmake from the page's files; not edited.
#include \"console/share/share_page_sources.h\"

#include <array>

namespace lexumo {
namespace {

constexpr std::array<EmbeddedFile, ${n}> FILES{{
${entries}}};

}  // namespace

const std::span<const EmbeddedFile> SHARE_PAGE_SOURCES{FILES};

}  // namespace lexumo
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
