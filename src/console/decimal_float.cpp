#include "decimal_float.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#if defined(__cpp_lib_to_chars)
#include <charconv>
#endif

namespace lexumo {

#if defined(__cpp_lib_to_chars)

DecimalResult decimalToFloat(std::string_view text, float& value) {
    const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc::result_out_of_range ? DecimalResult::outOfRange : DecimalResult::ok;
}

#else

// The web build's libc++ reads no floating point with from_chars; its C
// library's strtof rounds correctly too, and the program never leaves the
// "C" locale, so the point is the decimal point. strtof reports a tiny
// value that is not zero as out of range, from_chars only one that is.
DecimalResult decimalToFloat(std::string_view text, float& value) {
    const std::string terminated(text);
    errno = 0;
    const float read = std::strtof(terminated.c_str(), nullptr);
    if (errno == ERANGE && (read == 0.0f || std::isinf(read))) {
        return DecimalResult::outOfRange;
    }
    value = read;
    return DecimalResult::ok;
}

#endif

}  // namespace lexumo
