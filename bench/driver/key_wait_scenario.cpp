/*
 * Watches the title screen for a set time without typing, then prints its CPU, wake-ups, updates
 * and bytes over that stretch. The scheduler's counters and the chunk index are taken before and
 * after, so start-up stays out of the difference. The same stretch can be saved as a recording,
 * and one timed key ends the scenario.
 */
#include <signal.h>

#include "key_values.h"
#include "pty_child.h"
#include "scenarios.h"
#include "screen_texts.h"
#include "typing.h"

namespace lexumo::bench {

// The title screen blinks while it waits for its key: what that costs the
// machine and the terminal, kept as a recording for bench/replay.
void runKeyWait(const Options& options) {
    PtyChild child(options, false);
    child.waitFor(TITLE_PROMPT, seconds(5), "at start-up");
    // Lets the rest of the first drawing arrive, so that it is not counted as blinking.
    child.readUntilQuiet(milliseconds(100));
    const SchedulerCount before = child.scheduler();
    const std::size_t chunksBefore = child.chunks().size();
    const Instant start = Clock::now();
    child.readFor(seconds(options.seconds));
    const SchedulerCount used = child.scheduler() - before;
    const Duration length = Clock::now() - start;
    const std::vector<Update> updates = updatesOf(child.chunks(), chunksBefore, child.chunks().size());
    const auto bytes = static_cast<long long>(bytesOf(child.chunks(), chunksBefore, child.chunks().size()));
    if (!options.record.empty()) writeRecording(options.record, recordingOf(updates, start));
    print("idle_wall_s", toSeconds(length));
    print("idle_cpu_ms", toMs(used.cpu));
    // 50 ms of CPU in 10 s of watching gives 0.5 percent of one core.
    print("idle_core_percent", 100.0 * toMs(used.cpu) / toMs(length));
    print("idle_wakeups_per_s", static_cast<double>(used.wakeUps) / toSeconds(length));
    print("idle_updates", static_cast<long long>(updates.size()));
    print("idle_bytes", bytes);
    print("bytes_per_blink", updates.empty() ? 0.0 : static_cast<double>(bytes) / static_cast<double>(updates.size()));
    // Comes last because the key takes the program on to its next prompt and so ends the wait
    // being measured.
    print("title_key_ms", echoMs(child, "x", COUNT_PROMPT));
    child.signal(SIGTERM);
    child.finish(seconds(5));
}

}  // namespace lexumo::bench
