#!/usr/bin/env bash
# Where quorvik's idle time goes, counted in instructions (repeatable, unlike seconds): runs the
# build's quorvik on the same private desktop as run.sh (100 hosts, all up to date) under
# callgrind, counts only from SETTLE seconds after start for SECONDS more, and prints the costliest
# functions. The profile stays in OUT (default BUILD-DIR/footprint-idle.callgrind).
# Usage: bench/footprint/profile.sh BUILD-DIR [SECONDS] [SETTLE] [OUT]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if (($# < 1)); then
    echo "usage: $0 BUILD-DIR [SECONDS] [SETTLE] [OUT]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
seconds=${2:-30}
settle=${3:-8}
out=${4:-$build/footprint-idle.callgrind}

if [[ -z ${QUORVIK_FOOTPRINT_INSIDE:-} ]]; then
    export QUORVIK_FOOTPRINT_INSIDE=1
    exec unshare --net --uts --mount --fork -- bash "$0" "$build" "$seconds" "$settle" "$out"
fi

work=$(mktemp -d /tmp/quorvik-profile-XXXXXX)
source "$here/desktop.sh"
valgrindPid=""
cleanup() {
    if [[ -n $valgrindPid ]]; then
        kill "$valgrindPid" 2>/dev/null || true
        wait "$valgrindPid" 2>/dev/null || true
    fi
    test_desktop_stop
    rm -rf "$work"
}
trap cleanup EXIT

program=$(footprint_quorvik "$work" "$build" 100)
footprint_private_desktop "$work"
valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out" "$program" >"$work/valgrind.log" 2>&1 &
valgrindPid=$!
sleep "$settle"
callgrind_control --instr=on "$valgrindPid" >/dev/null 2>&1
sleep "$seconds"
kill "$valgrindPid"
wait "$valgrindPid" 2>/dev/null || true
valgrindPid=""
echo "instructions of $seconds idle seconds, after $settle seconds to start (profile: $out)"
callgrind_annotate "$out" 2>/dev/null | sed -n '/PROGRAM TOTALS/,$p' | head -30 | cut -c1-170
