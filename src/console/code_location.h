#pragma once

namespace lexumo {

// Where a call was written, as std::source_location gives it: the file and
// the line of the call that takes `CodeLocation::current()` as a default
// argument. Built on the compilers' builtins, since the web build's libc++
// has no <source_location>.
class CodeLocation {
public:
    static constexpr CodeLocation current(const char* file = __builtin_FILE(),
                                          unsigned line = __builtin_LINE()) {
        return CodeLocation(file, line);
    }

    constexpr const char* file_name() const { return file_; }
    constexpr unsigned line() const { return line_; }

private:
    constexpr CodeLocation(const char* file, unsigned line) : file_(file), line_(line) {}

    const char* file_;
    unsigned line_;
};

}  // namespace lexumo
