#pragma once

#include "options.h"

namespace lexumo::bench {

// Each scenario runs the program of `options` on a pseudo-terminal and
// prints its figures as key=value lines; times in milliseconds unless the
// key says so.

// Start to the title screen drawn (or TEXT shown), N runs, each ended by
// SIGTERM.
void runStartup(const Options& options);
// The title screen's blinking key wait for S seconds, then its key.
void runKeyWait(const Options& options);
// The whole game with P players: title, registration, one round with its
// blinking waits of S seconds each, scores, "q".
void runGame(const Options& options);
// The registration of P players, each typing 30 keys, every echo timed.
void runEcho(const Options& options);
// N keys sent to bench/bounce, each timed until it comes back.
void runBounce(const Options& options);
// One round of bench/round_probe, timed against the start it reports.
void runProbe(const Options& options);
// The 30 updates of bench/naive_ticks, timed against the start it reports.
void runTicks(const Options& options);
// bench/replay of a recording (--record FILE) from its key to its end.
void runReplay(const Options& options);
// The program to its end (Google Benchmark under a terminal).
void runToEnd(const Options& options);

}  // namespace lexumo::bench
