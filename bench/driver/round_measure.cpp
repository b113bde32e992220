/*
 * Follows one round on the screen and prints its figures as it goes. It waits for the play screen,
 * counts updates until the stars are drawn, then goes through the time's-up screen and the last
 * board with a key wait on each. The totals at the end run from the same starting counters and
 * chunk index as the stars, so they include them. The order matters: each figure is taken before
 * the next read adds to the chunks.
 */
#include "round_measure.h"

#include <optional>
#include <stdexcept>

#include "key_values.h"
#include "round_ticks.h"
#include "screen_texts.h"

namespace lexumo::bench {
namespace {

// The last tick brings the time's-up screen instead of a star, which leaves 29.
constexpr std::size_t STARS = ROUND_TICKS - 1;

// The play screen's first chunk and its bytes, once it has been drawn.
Instant awaitPlayScreen(PtyChild& child) {
    const std::size_t before = child.chunks().size();
    child.waitFor("SCOREBOARD", seconds(15), "for the play screen");
    child.waitFor("TIMER", seconds(15), "for the play screen");
    // Goes back from the newest chunk over gaps under 5 ms to where the burst began: chunks at 0,
    // 100, 102 and 103 ms give the one at 100.
    std::size_t first = child.chunks().size() - 1;
    while (first > before && child.chunks()[first].at - child.chunks()[first - 1].at < milliseconds(5)) --first;
    child.readUntilQuiet(milliseconds(50));
    print("play_screen_bytes", static_cast<long long>(bytesOf(child.chunks(), first, child.chunks().size())));
    return child.chunks()[first].at;
}

std::size_t updatesSince(const PtyChild& child, std::size_t from) {
    return updatesOf(child.chunks(), from, child.chunks().size()).size();
}

}  // namespace

void measureRound(PtyChild& child, const Options& options, bool startReported) {
    const Instant playShown = awaitPlayScreen(child);
    // Reads the report pipe, so startReported may be true only for a child made with startPipe.
    const std::optional<Instant> reported = startReported ? std::optional(child.reportedStart()) : std::nullopt;
    const SchedulerCount atStart = child.scheduler();
    const Instant start = Clock::now();
    // The play screen has been read by now, so the round's updates are counted from the first
    // chunk after it.
    const std::size_t roundFirst = child.chunks().size();

    // The result is not looked at: if the stars fall short, a later wait or the count of ticks
    // throws.
    child.readUntil({start + seconds(200), [&] { return updatesSince(child, roundFirst) >= STARS; }});
    child.readUntilQuiet(milliseconds(50));
    const SchedulerCount stars = child.scheduler() - atStart;
    print("stars_cpu_ms", toMs(stars.cpu));
    // 58 wake-ups over the 29 stars give 2 per tick.
    print("wakeups_per_tick", static_cast<double>(stars.wakeUps) / STARS);

    child.waitFor(TIME_UP_PROMPT, seconds(20), "at the end of the round");
    const std::vector<Update> ticks = updatesOf(child.chunks(), roundFirst, child.chunks().size());
    if (ticks.size() < ROUND_TICKS) throw std::runtime_error("fewer updates than ticks in the round");
    printTicks(ticks, reported.value_or(playShown));
    // The wait stopped at the chunk that completed the prompt, so this update holds only the bytes
    // read up to then.
    print("time_up_bytes_to_prompt", static_cast<long long>(ticks[ROUND_TICKS - 1].bytes.size()));

    child.readFor(seconds(options.seconds));
    const Instant keySent = Clock::now();
    const std::size_t boardFirst = child.chunks().size();
    child.send("x");
    child.waitFor(LAST_BOARD_PROMPT, seconds(10), "after the time's-up key");
    print("last_board_key_ms", toMs(child.chunks().back().at - keySent));
    child.readUntilQuiet(milliseconds(30));
    print("last_board_bytes", static_cast<long long>(bytesOf(child.chunks(), boardFirst, child.chunks().size())));
    child.readFor(seconds(options.seconds));

    const SchedulerCount round = child.scheduler() - atStart;
    // Grouped anew from the same first chunk, as the key waits and the last board have added
    // output since the ticks were taken.
    const std::vector<Update> updates = updatesOf(child.chunks(), roundFirst, child.chunks().size());
    if (!options.record.empty()) writeRecording(options.record, recordingOf(updates, start));
    print("round_wall_s", toSeconds(Clock::now() - start));
    print("round_cpu_ms", toMs(round.cpu));
    print("round_wakeups", round.wakeUps);
    print("round_bytes", static_cast<long long>(bytesOf(child.chunks(), roundFirst, child.chunks().size())));
    print("round_updates", static_cast<long long>(updates.size()));
}

}  // namespace lexumo::bench
