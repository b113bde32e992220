/*
 * Times start-up by spawning the program anew for each run and reading until the screen holds the
 * awaited text. Times and CPU go into spreads over the runs, the memory figure is their peak, and
 * the byte count and exit status are the last run's.
 */
#include <signal.h>

#include <algorithm>

#include "key_values.h"
#include "pty_child.h"
#include "scenarios.h"
#include "screen_texts.h"

namespace lexumo::bench {

void runStartup(const Options& options) {
    std::vector<double> drawn, cpu;
    long long titleBytes = 0;
    long peakRss = 0;
    int status = 0;
    const std::string drawnText = options.text.empty() ? TITLE_PROMPT : options.text;
    for (int run = 0; run < options.runs; ++run) {
        PtyChild child(options, false);
        child.waitFor(drawnText, seconds(5), "at start-up");
        // Taken before reading on, while the newest chunk is still the one that ended the wait.
        drawn.push_back(toMs(child.chunks().back().at - child.spawnedAt()));
        cpu.push_back(toMs(child.scheduler().cpu));
        child.readUntilQuiet(milliseconds(30));
        titleBytes = static_cast<long long>(child.bytes());
        child.signal(SIGTERM);
        const Exit end = child.finish(seconds(5));
        peakRss = std::max(peakRss, end.usage.ru_maxrss);
        status = end.status;
    }
    printSpread("startup_ms", drawn);
    printSpread("startup_cpu_ms", cpu);
    print("title_bytes", titleBytes);
    print("startup_peak_rss_kib", static_cast<long long>(peakRss));
    print("sigterm_status", static_cast<long long>(status));
}

}  // namespace lexumo::bench
