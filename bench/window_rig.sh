# Sourced by the window benchmarks: an X server with a window manager, the
# game full screen on it, and the CPU and memory of both; what it starts is
# ended on exit. The game is $game; its standard error goes to
# $work/stderr.
ticks=$(getconf CLK_TCK)
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    # Its own children alone: a bare wait would wait for a caller's tee too.
    wait "${pids[@]}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# CPU seconds (user + system) a process has used, its threads included.
cpu() { awk -v t="$ticks" '{ printf "%.3f", ($14 + $15) / t }' "/proc/$1/stat"; }
# A line of a process's status in KiB: VmRSS, VmHWM.
kib() { awk -v k="$2" '$1 == k":" { print $2 }' "/proc/$1/status"; }

# Xvfb at the size given with openbox on it; sets $xvfb and $DISPLAY.
start_server() {
    local size=$1 fifo=$work/displayfd display
    rm -f "$fifo"; mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    xvfb=$!; pids+=("$xvfb")
    read -r display <"$fifo"
    export DISPLAY=:$display
    openbox >/dev/null 2>&1 & pids+=($!)
    # Its theme is the last of its start-up: a window mapped before is never shown.
    until xprop -root _OB_THEME 2>/dev/null | grep -q ' = '; do sleep 0.05; done
}

# Starts the game full screen in $work, with the environment given; sets
# $gamepid and $window.
start_game() {
    (cd "$work" && exec env "$@" "$game" --fullscreen 2>>"$work/stderr") &
    gamepid=$!; pids+=("$gamepid")
    until window=$(xdotool search --onlyvisible --name '^LEXUMO 91$' 2>/dev/null | head -1) && [ -n "$window" ]; do
        sleep 0.01
    done
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
}

# SIGTERM, not the close button: SDL's GPU-backed path makes a new window
# of its own, unknown to $window.
end_game() {
    kill -TERM "$gamepid" 2>/dev/null || true
    wait "$gamepid" 2>/dev/null || true
}

# What the game wrote to its standard error over the run, if anything.
show_game_errors() {
    if [ -s "$work/stderr" ]; then
        echo "== the game's standard error"
        cat "$work/stderr"
    fi
}
