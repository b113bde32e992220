/*
 * Writes a terminfo source entry into a scratch folder and has tic compile it there, keeping the
 * result for problem to report.
 */
#include "described_terminal.h"

#include <fstream>

namespace lexumo::testing {

DescribedTerminal::DescribedTerminal(const std::string& name, const std::string& capabilities) {
    const std::filesystem::path source = folder_.path() / "entry.src";
    // The temporary stream closes at the end of this statement, so tic finds the file complete.
    std::ofstream(source) << name << "|terminal for the tests,\n\t" << capabilities << "\n";
    compiled_ = runCommand({"tic", "-x", "-o", folder_.path().string(), source.string()});
}

std::string DescribedTerminal::problem() const {
    return compiled_.status == 0 ? "" : "tic failed (Debian package ncurses-bin): " + compiled_.errors;
}

}  // namespace lexumo::testing
