/*
 * Carries a run from the command line to the exit status. runProgram answers or refuses by itself
 * whatever is not to be played, and playToTheEnd, which a caller's play can use, turns the way a
 * game ends, mostly an exception, into a status.
 */
#include "game/program.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <type_traits>
#include <variant>

#include "console/program_end.h"

namespace lexumo {
namespace {

// Prints an answer to --help or --version; an answer that cannot be written
// (a full disk, a closed pipe) is a failure.
int answer(const std::string& text) {
    // fputs may only fill the buffer; the flush brings a failed write to light while it can still
    // change the status.
    if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) {
        return EXIT_SUCCESS;
    }
    std::fprintf(stderr, "lexumo91: standard output: %s\n", std::strerror(errno));
    return EXIT_FAILURE;
}

}  // namespace

int usageError(const std::string& message) {
    std::fprintf(stderr, "lexumo91: %s\n%sTry 'lexumo91 --help' for more information.\n", message.c_str(),
                 usageText().c_str());
    return EXIT_USAGE;
}

int runProgram(int argc, const char* const* argv, const std::function<int(const Options&)>& play) {
    return std::visit(
        [&play](const auto& parsed) {
            using Parsed = std::decay_t<decltype(parsed)>;
            // Branches for other types are discarded at compile time, so parsed.message need exist
            // only in UsageError.
            if constexpr (std::is_same_v<Parsed, HelpRequest>) {
                return answer(helpText());
            } else if constexpr (std::is_same_v<Parsed, VersionRequest>) {
                return answer(versionText());
            } else if constexpr (std::is_same_v<Parsed, UsageError>) {
                return usageError(parsed.message);
            } else {
                return play(parsed);
            }
        },
        parseOptions(argc, argv));
}

int playToTheEnd(const std::function<void()>& game) {
    try {
        // Unwinding out of this call destroys the game's locals before a handler prints.
        game();
        return EXIT_SUCCESS;
    } catch (const ProgramEnd& end) {
        // An empty reason ends the program silently, with its status alone.
        if (!end.reason.empty()) {
            std::fprintf(stderr, "lexumo91: %s\n", end.reason.c_str());
        }
        return end.status;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "lexumo91: %s\n", failure.what());
        return EXIT_FAILURE;
    } catch (...) {
        std::fprintf(stderr, "lexumo91: unexpected failure\n");
        return EXIT_FAILURE;
    }
}

}  // namespace lexumo
