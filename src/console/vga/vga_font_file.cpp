/*
 * Reads a whole font file into memory through zlib and hands the bytes to parseVgaFont. Failures
 * to open, read or parse the file leave as a FontError that names the path.
 */
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "vga_font.h"

namespace lexumo {
namespace {

FontError fileError(const std::string& path, const std::string& what) {
    return FontError("font " + path + ": " + what);
}

}  // namespace

// zlib reads a plain file as it is and a gzip file uncompressed.
VgaFont loadVgaFont(const std::string& path) {
    // gzopen can fail without setting errno, and an old value would then give a false reason.
    errno = 0;
    // Closes the file on every way out, the throws included.
    const std::unique_ptr<gzFile_s, int (*)(gzFile)> file(gzopen(path.c_str(), "rb"), gzclose_r);
    if (!file) {
        throw fileError(path, errno != 0 ? std::strerror(errno) : "cannot be opened");
    }
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const int count = gzread(file.get(), buffer, sizeof buffer);
        if (count < 0) {
            int code = 0;
            const char* message = gzerror(file.get(), &code);
            throw fileError(path, code == Z_ERRNO ? std::strerror(errno) : message);
        }
        if (count == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    // gzread also returns 0 when a gzip stream breaks off early; only gzerror tells that from a
    // proper end.
    int code = 0;
    const char* message = gzerror(file.get(), &code);
    if (code != Z_OK) {
        throw fileError(path, std::string("compressed data is damaged (") + message + ")");
    }
    return parseVgaFont(bytes, path);
}

}  // namespace lexumo
