#!/usr/bin/env bash
# One round of the game in a real tmux, one player: from the play screen to
# "PRESS ANY KEY TO ENTER SCORES", the game's CPU time from the scheduler's
# count. A cross-check of the pseudo-terminal driver's figure.
#   tmux_round.sh PROGRAM WORKDIR COLUMNS ROWS
# Prints key=value lines.
set -euo pipefail
program=$1 dir=$2 columns=$3 rows=$4
socket="lexumo-bench-$$"
config="$dir/tmux.conf"
echo 'set -g default-terminal tmux-256color' >"$config"
t() { tmux -L "$socket" -f "$config" "$@"; }
trap 't kill-server 2>/dev/null || true' EXIT

# Waits until the pane shows $1 (blanks ignored), at most $2 seconds.
wait_for() {
    local text=$1 limit=$2 start=$SECONDS
    until t capture-pane -p | tr -d ' \n' | grep -qF -- "$text"; do
        (( SECONDS - start < limit )) || { echo "error=no $text in tmux"; exit 1; }
        sleep 0.02
    done
}
cpu_ns() { read -r ns _ <"/proc/$pid/schedstat"; echo "$ns"; }

t new-session -d -x "$columns" -y "$rows" "cd '$dir' && LANG=C.UTF-8 LC_ALL=C.UTF-8 exec '$program'"
pid=$(t display -p '#{pane_pid}')
wait_for PRESSANYKEYTOSTARTGAME 5
t send-keys x
wait_for HOWMANYPEOPLE 5
t send-keys 1
wait_for 'PLAYER#1?' 5
t send-keys AAA Enter
wait_for TIMER 10
sleep 0.05
before=$(cpu_ns)
wait_for PRESSANYKEYTOSEELASTBOARD 200
t send-keys x
wait_for PRESSANYKEYTOENTERSCORES 10
sleep 0.05
after=$(cpu_ns)
echo "tmux_term=$(t show -gv default-terminal)"
echo "round_cpu_ms=$(awk -v a="$before" -v b="$after" 'BEGIN { printf "%.4g", (b - a) / 1e6 }')"
