#!/usr/bin/env bash
# Runs one or more benchmark commands, joined by @then@, in a temporary
# folder of their own (@tmp@ names it), and fails when one of them fails or
# reports an error or a program's non-zero exit. Leaves nothing behind.
#   smoke_test.sh COMMAND [ARGS...] [@then@ COMMAND [ARGS...]]...
set -uo pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1

run() {
    local output status
    output=$("$@" 2>&1)
    status=$?
    printf '%s\n' "$output"
    if ((status != 0)) || grep -q '^error=' <<<"$output" || grep -Eq '^exit_status=[1-9]' <<<"$output"; then
        echo "smoke_test.sh: failed: $*" >&2
        exit 1
    fi
}

command=()
for word in "$@"; do
    if [[ $word == @then@ ]]; then
        run "${command[@]}"
        command=()
    else
        command+=("${word//@tmp@/$tmp}")
    fi
done
run "${command[@]}"
