/*
 * Decides from the options whether the separate display program is needed, then tries to become
 * it, falling back to a report and a failing status.
 */
#include "game/display_hand_over.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "console/run_instead.h"
#include "display_program.h"

namespace lexumo {

bool needsDisplay(const Options& options) {
    return options.window || options.fullScreen || options.integerScale || options.font || options.share ||
           options.sharePublic;
}

int handOverToDisplay(char* const* argv, const Options& options) {
    std::error_code error;
    // The link names the running executable, so the search depends neither on the working
    // directory nor on argv[0].
    const std::filesystem::path here = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    if (!error) {
        for (const std::filesystem::path& folder : {here, here / DISPLAY_PROGRAM_FROM_GAMES}) {
            // Returns only when this one cannot be run; the next may.
            runInstead(folder / DISPLAY_PROGRAM_NAME, argv);
        }
    }
    // A window option decides the wording: share with fullScreen reports "window", share with only
    // a font still "share".
    const bool share = (options.share || options.sharePublic) &&
                       !(options.window || options.fullScreen || options.integerScale);
    std::fprintf(stderr, "lexumo91: this lexumo91 has no %s (%s not found)\n", share ? "share" : "window",
                 DISPLAY_PROGRAM_NAME);
    return EXIT_FAILURE;
}

}  // namespace lexumo
