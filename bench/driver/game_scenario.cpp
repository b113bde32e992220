/*
 * Plays the game through by script, from title to exit, and prints a figure for each stage. Each
 * step waits for a text on the screen before it types, so a key is not sent ahead of its prompt.
 * Byte figures are differences of the child's running count, taken before a screen is asked for
 * and again once output falls quiet. A shorter scenario times only the start-up keys and then ends
 * the program by signal.
 */
#include <signal.h>

#include "key_values.h"
#include "pty_child.h"
#include "round_measure.h"
#include "scenarios.h"
#include "screen_texts.h"
#include "typing.h"

namespace lexumo::bench {
namespace {

// Score entry in 80 columns: every player types a score, each echo timed.
void scoreTimed(PtyChild& child, int players) {
    const std::size_t scoresFirst = child.bytes();
    child.send(" ");
    std::vector<double> echoes;
    for (int player = 1; player <= players; ++player) {
        // Written without blanks because the emulator's text leaves them out.
        const std::string prompt = "WHATIS" + initialsOf(player) + "'sSCORETHISROUND?";
        child.waitFor(prompt, seconds(5), "for the score entry");
        // Only the first prompt comes with the whole new screen; it is measured before any digit's
        // echo can add to the count.
        if (player == 1) {
            child.readUntilQuiet(milliseconds(30));
            print("score_screen_bytes", static_cast<long long>(child.bytes() - scoresFirst));
        }
        typeTimed(child, prompt, "12345", echoes);
        child.send("\r");
    }
    printEchoes("echo80_ms", echoes);
}

}  // namespace

void runGame(const Options& options) {
    PtyChild child(options, false);
    child.waitFor(TITLE_PROMPT, seconds(5), "at start-up");
    // Comes before the quiet wait: the last chunk is still the one that completed the prompt, not
    // a later one.
    print("startup_ms", toMs(child.chunks().back().at - child.spawnedAt()));
    child.readUntilQuiet(milliseconds(30));
    print("title_bytes", static_cast<long long>(child.bytes()));
    printEchoes("echo40_ms", registerTimed(child, options.players, 8));
    child.waitFor("APPRECIATED", seconds(5), "for the get-ready screen");
    measureRound(child, options, false);
    if (options.roundOnly) {
        child.signal(SIGTERM);
        const Exit end = child.finish(seconds(5));
        print("peak_rss_kib", static_cast<long long>(end.usage.ru_maxrss));
        return;
    }
    scoreTimed(child, options.players);
    // The count grows only when output is read, and nothing has been read since the last score's
    // return key, so the totals screen falls wholly after this mark.
    const std::size_t totalsFirst = child.bytes();
    child.waitFor("PRESS'Q'TOQUIT", seconds(5), "for the totals");
    child.readUntilQuiet(milliseconds(30));
    print("totals_screen_bytes", static_cast<long long>(child.bytes() - totalsFirst));
    child.send("q");
    // The CPU and memory figures below come from reaping, so the program must have ended first.
    const Exit end = child.finish(seconds(5));
    print("exit_status", static_cast<long long>(end.status));
    print("game_cpu_ms", cpuMs(end.usage));
    print("game_wall_s", toSeconds(Clock::now() - child.spawnedAt()));
    print("peak_rss_kib", static_cast<long long>(end.usage.ru_maxrss));
    print("total_bytes", static_cast<long long>(child.bytes()));
}

void runEcho(const Options& options) {
    PtyChild child(options, false);
    child.waitFor(TITLE_PROMPT, seconds(5), "at start-up");
    printEchoes("echo40_ms", registerTimed(child, options.players, 30));
    child.signal(SIGTERM);
    child.finish(seconds(5));
}

}  // namespace lexumo::bench
