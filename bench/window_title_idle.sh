#!/usr/bin/env bash
# The title's idle CPU in the window, full screen under Xvfb with openbox,
# for each build given, taking turns, so that builds are compared on the
# same machine at the same time:
#   bench/window_title_idle.sh BUILD/lexumo91 [OTHER/lexumo91 ...]
# Each build runs ROUNDS times (2) at WINDOW_SIZE (3840x2160) for
# IDLE_SECONDS (20), measured from 2 s after its window shows: the game's
# and the X server's CPU as a share of one core, the X server's resident
# memory and the game's peak.
set -euo pipefail
size=${WINDOW_SIZE:-3840x2160}
idle=${IDLE_SECONDS:-20}
rounds=${ROUNDS:-2}
source "$(dirname "$0")/window_rig.sh"

measure() {
    local game=$1 g0 x0 g1 x1 xrss peak
    start_server "$size"
    start_game
    sleep 2
    g0=$(cpu "$gamepid"); x0=$(cpu "$xvfb")
    sleep "$idle"
    g1=$(cpu "$gamepid"); x1=$(cpu "$xvfb")
    xrss=$(kib "$xvfb" VmRSS); peak=$(kib "$gamepid" VmHWM)
    end_game
    kill "$xvfb" 2>/dev/null || true
    awk -v b="$game" -v g="$(echo "$g1 - $g0" | bc)" -v x="$(echo "$x1 - $x0" | bc)" -v t="$idle" \
        -v xr="$xrss" -v p="$peak" -v l="$(cut -d' ' -f1 /proc/loadavg)" \
        'BEGIN { printf "%s: game %.2f %%, X server %.2f %%, together %.2f %% of a core; X server %d KiB resident, game peak %d KiB (load %s)\n",
                 b, 100 * g / t, 100 * x / t, 100 * (g + x) / t, xr, p, l }'
}

echo "== the title idle for ${idle} s at $size, full screen"
for ((round = 0; round < rounds; ++round)); do
    for game in "$@"; do measure "$(realpath "$game")"; done
done
show_game_errors
