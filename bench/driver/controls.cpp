// The scenarios around the game: the bare round trip, the probe, the naive
// timer, a replay and a plain run.
#include <signal.h>

#include <stdexcept>

#include "key_values.h"
#include "pty_child.h"
#include "recording.h"
#include "round_measure.h"
#include "round_ticks.h"
#include "scenarios.h"
#include "typing.h"

namespace lexumo::bench {

void runBounce(const Options& options) {
    PtyChild child(options, false);
    std::vector<double> echoes;
    for (int key = 0; key < options.runs; ++key) {
        child.readFor(milliseconds(key * 37 % 200));
        const std::size_t before = child.chunks().size();
        const Instant sent = Clock::now();
        child.send("a");
        if (!child.readUntil({Clock::now() + seconds(2), [&] { return child.chunks().size() > before; }})) {
            throw std::runtime_error("no byte came back");
        }
        echoes.push_back(toMs(child.chunks().back().at - sent));
    }
    printEchoes("bounce_ms", echoes);
    child.signal(SIGTERM);
    child.finish(seconds(5));
}

void runProbe(const Options& options) {
    PtyChild child(options, true);
    measureRound(child, options, true);
    child.send(" ");
    const Exit end = child.finish(seconds(5));
    print("exit_status", static_cast<long long>(end.status));
    print("peak_rss_kib", static_cast<long long>(end.usage.ru_maxrss));
}

void runTicks(const Options& options) {
    PtyChild child(options, true);
    const Exit end = child.finish(seconds(200));
    const std::vector<Update> updates = updatesOf(child.chunks(), 0, child.chunks().size());
    if (updates.size() < ROUND_TICKS) throw std::runtime_error("fewer updates than ticks");
    printTicks(updates, child.reportedStart());
    print("exit_status", static_cast<long long>(end.status));
}

// bench/replay writes each update of the recording at its moment after the
// key that starts it, and ends after a second key: its CPU and wake-ups over
// the same stretch are the floor of what the recorded program spent.
void runReplay(const Options& options) {
    std::size_t bytes = 0;
    for (const RecordedUpdate& update : readRecording(options.record)) bytes += update.bytes.size();
    PtyChild child(options, false);
    child.readFor(milliseconds(200));  // the replay has read its recording and waits
    const SchedulerCount before = child.scheduler();
    const Instant start = Clock::now();
    const std::size_t first = child.chunks().size();
    child.send("g");
    child.readUntil({start + seconds(600), [&] { return bytesOf(child.chunks(), first, child.chunks().size()) >= bytes; }});
    child.readUntilQuiet(milliseconds(100));
    const SchedulerCount used = child.scheduler() - before;
    const Duration length = Clock::now() - start;
    print("replay_wall_s", toSeconds(length));
    print("replay_cpu_ms", toMs(used.cpu));
    print("replay_core_percent", 100.0 * toMs(used.cpu) / toMs(length));
    print("replay_wakeups", used.wakeUps);
    print("replay_bytes", static_cast<long long>(bytesOf(child.chunks(), first, child.chunks().size())));
    child.send("e");
    const Exit end = child.finish(seconds(5));
    print("exit_status", static_cast<long long>(end.status));
}

void runToEnd(const Options& options) {
    PtyChild child(options, false);
    const Exit end = child.finish(seconds(600));
    print("exit_status", static_cast<long long>(end.status));
}

}  // namespace lexumo::bench
