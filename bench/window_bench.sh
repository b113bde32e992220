#!/usr/bin/env bash
# What the window costs the machine, the X server's share counted with the
# game's: the built game full screen under Xvfb with a window manager, at
# 1280x800 and 1920x1080 (or the sizes given in WINDOW_BENCH_SIZES).
#   bench/window_bench.sh [path/to/lexumo91]
# For each size: the CPU of a 180-second round (on a clock twenty times
# faster: the round draws the same thirty stars), the idle wait of a
# blinking screen (the title) and of the cursor's blink (a prompt) for
# IDLE_SECONDS, both presenting paths for the latter, the game's wake-ups
# there beside the blink changes, how late each blink change comes (from
# perf trace's clock of the wake-ups), the start-up to the first full frame,
# a key's echo, and the peak memory. Writes what it prints to
# bench/window_results.txt (or WINDOW_BENCH_RESULTS).
set -euo pipefail
cd "$(dirname "$0")/.."
# Everything printed goes to the results file as well.
exec > >(tee "${WINDOW_BENCH_RESULTS:-bench/window_results.txt}")
game=${1:-build-bench/lexumo91}
sizes=${WINDOW_BENCH_SIZES:-"1280x800 1920x1080"}
idle=${IDLE_SECONDS:-20}
[ -x "$game" ] || { echo "no game at $game (cmake --preset bench && cmake --build --preset bench)" >&2; exit 1; }
game=$(realpath "$game")
# From libfaketime's file list: the faketime command fails now and then
# where a killed run left its shared memory under the same process number.
faketime_lib=$(dpkg-query -L libfaketime | grep '/faketime/libfaketime\.so\.1$')
# The text's blink phase, 16 frames of 70.086 Hz, and the cursor's, 8.
text_phase=0.2282899702
cursor_phase=0.1141449851
source bench/window_rig.sh
switches() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/status"; }

# CPU of the game and the X server, as a share of one core, over $idle
# seconds; and the game's wake-ups (its main thread's sleeps) beside the
# blink changes in that time, one every $2 seconds (the text's phase, or
# the cursor's).
measure_idle() {
    local what=$1 phase=$2 g0 x0 s0 g1 x1 s1
    sleep 1
    g0=$(cpu "$gamepid"); x0=$(cpu "$xvfb"); s0=$(switches "$gamepid")
    sleep "$idle"
    g1=$(cpu "$gamepid"); x1=$(cpu "$xvfb"); s1=$(switches "$gamepid")
    awk -v w="$what" -v g="$(echo "$g1 - $g0" | bc)" -v x="$(echo "$x1 - $x0" | bc)" -v s=$((s1 - s0)) -v t="$idle" -v p="$phase" \
        'BEGIN { printf "  %-44s game %5.2f %%, X server %5.2f %%, together %5.2f %% of a core; %d wake-ups, %.0f blink changes\n",
                 w, 100 * g / t, 100 * x / t, 100 * (g + x) / t, s, t / p }'
}

# How late the blink changes come: perf trace's clock of the waits that
# time out (each ends at a blink change), each against the first of them
# plus whole phases. The machine's load average is given beside it.
measure_blink_lateness() {
    local log=$work/perf.log
    timeout 10 perf trace -p "$gamepid" -e ppoll -o "$log" >/dev/null 2>&1 || true
    awk '
        /ppoll\(.*= 0 \(Timeout\)/ { d = $2; gsub(/[(]/, "", d); ends[++n] = $1 + d }
        END {
            p = 228.2899702; best = 1e18
            for (i = 1; i <= n; i++) { k = int((ends[i] - ends[1]) / p + 0.5); off[i] = ends[i] - k * p; if (off[i] < best) best = off[i] }
            for (i = 1; i <= n; i++) printf "%.3f\n", off[i] - best
        }' "$log" | sort -n | awk -v load="$(cut -d' ' -f1-3 /proc/loadavg)" '
        { late[++n] = $1 }
        END { printf "  blink changes seen by perf trace: %d, late by median %.3f ms, the latest %.3f ms (load average %s)\n",
                     n, late[int((n + 1) / 2)], late[n], load }'
}

# Milliseconds from the start of the program to its first full frame: the
# window's pixels polled until they hold more than the border's colour.
measure_start() {
    local t0 t1
    t0=$(date +%s%N)
    start_game
    # The title on black: the first pixel that is not black is its frame.
    until [ "$(xwd -silent -id "$window" 2>/dev/null | tail -c +4097 | tr -d '\000' | head -c 1 | wc -c)" -gt 0 ]; do
        sleep 0.002
    done
    t1=$(date +%s%N)
    echo "  start-up to the first full frame: $(( (t1 - t0) / 1000000 )) ms (the window polled with xwd, a few ms a look)"
}

# From the moment a key's event reaches the game (its wait on the X
# connection returns with input) to the server's answer to the drawing of
# its echo, for keys typed at a prompt; strace's own cost included.
measure_key_echo() {
    local log=$work/keys.log
    local typist
    (sleep 0.5; xdotool type --delay 150 "12345678901234567890") &
    typist=$!
    timeout 5 strace -q -p "$gamepid" -ttt -T -e trace=ppoll,poll -o "$log" || true
    wait "$typist" || true
    awk '
        function end_of(line,   d) { match(line, /<[0-9.]+>/); d = substr(line, RSTART + 1, RLENGTH - 2); return $1 + d }
        # Each wait on the X connection: a key (or other input) when it ends
        # with input; a wait that ends without a drawing had none to draw.
        /ppoll\(/ { arrived = $0 ~ /revents=POLLIN/ ? end_of($0) : 0; next }
        arrived && /poll\(\[\{fd=[0-9]+, events=POLLIN\}\], 1, -1\) = 1/ {
            lag = end_of($0) - arrived; n++; if (lag > worst) worst = lag; total += lag; arrived = 0
        }
        END { if (n) printf "  key to its echo drawn: %d keys, mean %.2f ms, the slowest %.2f ms (strace included)\n", n, 1000 * total / n, 1000 * worst }' "$log"
}

for size in $sizes; do
    echo "== $size, full screen"
    start_server "$size"
    measure_start
    end_game

    # The title blinks; then the registration prompt, where the cursor alone
    # blinks, on each presenting path.
    start_game
    measure_idle "title (blinking frame), framebuffer path" "$text_phase"
    measure_blink_lateness
    xdotool key a; sleep 0.3; xdotool key 1; sleep 0.3
    measure_idle "prompt (cursor blink), framebuffer path" "$cursor_phase"
    measure_key_echo
    echo "  peak memory at the prompt: $(kib "$gamepid" VmHWM) KiB"
    end_game
    start_game SDL_FRAMEBUFFER_ACCELERATION=1
    xdotool key a; sleep 0.3; xdotool key 1; sleep 0.3
    measure_idle "prompt (cursor blink), GPU-backed path" "$cursor_phase"
    end_game

    # A round on a clock twenty times faster: from the play screen to just
    # before time's up, 180 s of game time in 9 s.
    start_game LD_PRELOAD="$faketime_lib" FAKETIME="+0 x20"
    xdotool key a; sleep 0.2; xdotool key 1; sleep 0.2; xdotool type x; xdotool key Return
    sleep 1  # the get-ready screen's pause, 20 s of game time
    g0=$(cpu "$gamepid"); x0=$(cpu "$xvfb")
    sleep 8.5
    g1=$(cpu "$gamepid"); x1=$(cpu "$xvfb")
    echo "  a round's 170 s of play (game time): game $(echo "$g1 - $g0" | bc) s, X server $(echo "$x1 - $x0" | bc) s of CPU"
    sleep 2
    echo "  peak memory after time's up: $(kib "$gamepid" VmHWM) KiB"
    end_game
    kill "$xvfb" 2>/dev/null || true
done
show_game_errors
