#!/usr/bin/env bash
# The idle cost of a key wait on the real terminal: runs PROGRAM in a
# detached tmux session of 80 x 25, leaves it waiting for a key for SECONDS
# (10 unless given) and reports the processor time it took meanwhile.
#   idle_cpu.sh build/lexumo91        the title screen's key wait
#   idle_cpu.sh build/terminal_demo   a key wait with a blinking cell
set -euo pipefail
program=$(realpath "$1")
seconds=${2:-10}
socket=lexumo-idle-$$
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 \
  "exec env TERM=tmux-256color LC_ALL=C.UTF-8 $program"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true' EXIT
pid=$(tmux -L "$socket" display-message -p '#{pane_pid}')
sleep 1  # past start-up and the first screen

# Time on the processor in nanoseconds, user and system together.
cpu_ns() { cut -d' ' -f1 "/proc/$pid/schedstat"; }

before=$(cpu_ns)
sleep "$seconds"
after=$(cpu_ns)
awk -v ns=$((after - before)) -v s="$seconds" 'BEGIN {
  printf "%.1f ms of processor time in %d s idle: %.3f%% of one core\n", ns / 1e6, s, ns / 1e7 / s
}'
