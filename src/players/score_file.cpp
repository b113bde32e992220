/*
 * Builds the standings as text and hands them to the console's file service in a single
 * replacement, turning a failure into the message of a fatal error.
 */
#include "players/score_file.h"

#include <string>

#include "console/file_store.h"
#include "console/number_text.h"

namespace lexumo {
namespace {

// What the players read when the file cannot be replaced.
const char* faultMessage(FileFault fault) {
    // The default also takes in FileFault::none, which writeScoreFile returns on before asking for
    // a message.
    switch (fault) {
    case FileFault::permissionDenied:
        return "Permission denied";
    case FileFault::pathNotFound:
        return "Path not found";
    case FileFault::tooManyFiles:
        return "Too many files";
    case FileFault::diskFull:
        return "Disk full";
    default:
        return "Path/File access error";
    }
}

}  // namespace

std::string scoreFileText(const PlayerRoster& roster) {
    std::string text;
    for (int i = 1; i <= roster.count; ++i) {
        const Player& player = roster.slot(i);
        std::string total = numberText(player.total);
        // A leading space from numberText is dropped: initials "AB " with " 12" give "AB ",12 and
        // the line end. The padding inside the quotes stays.
        if (total.front() == ' ') {
            total.erase(0, 1);
        }
        text += '"' + player.initials + "\"," + total + "\r\n";
    }
    return text;
}

void writeScoreFile(Console& console, const PlayerRoster& roster) {
    const FileOutcome outcome = console.replaceFile(SCORE_FILE_NAME, scoreFileText(roster));
    if (outcome.fault == FileFault::none) {
        return;
    }
    // The line left once the terminal is handed back names the file.
    const std::string reason = outcome.reason.empty() ? std::string{} : SCORE_FILE_NAME + (": " + outcome.reason);
    // The reason stays empty when the outcome has none, so the file name never stands there alone.
    console.reportFatalError(faultMessage(outcome.fault), outcome.where, reason);
}

}  // namespace lexumo
