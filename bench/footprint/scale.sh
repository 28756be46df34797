#!/usr/bin/env bash
# How the real quorvik's costs grow with the settings file: for each host count, a copy of the
# build's quorvik beside a file of that many hosts, all up to date, on the same private desktop as
# run.sh. Prints per count the file's size, the start-up time to the tray icon, the CPU time of one
# idle second (one update tick, one status refresh, one detector poll) and the resident memory,
# peak and current, from /proc/PID/status. Needs root, like run.sh.
# Usage: bench/footprint/scale.sh BUILD-DIR [IDLE-SECONDS] [HOST-COUNT...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if (($# < 1)); then
    echo "usage: $0 BUILD-DIR [IDLE-SECONDS] [HOST-COUNT...]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
idle=${2:-20}
shift $(($# >= 2 ? 2 : 1))
counts=("$@")
((${#counts[@]})) || counts=(1 1000 10000 100000)

if [[ -z ${QUORVIK_FOOTPRINT_INSIDE:-} ]]; then
    export QUORVIK_FOOTPRINT_INSIDE=1
    exec unshare --net --uts --mount --fork -- bash "$0" "$build" "$idle" "${counts[@]}"
fi

work=$(mktemp -d /tmp/quorvik-scale-XXXXXX)
source "$here/desktop.sh"
cleanup() {
    test_desktop_stop
    rm -rf "$work"
}
trap cleanup EXIT
footprint_private_desktop "$work" || {
    echo "cannot start Xvfb with a tray host here" >&2
    exit 1
}

printf '%9s %9s %12s %16s %14s %9s\n' hosts file_MB startup_ms idle_ms_per_s peak_rss_MB rss_MB
for hosts in "${counts[@]}"; do
    rm -rf "$work/app"
    mkdir -p "$work/app"
    cp "$build/src/quorvik" "$work/app/quorvik"
    # awk rather than footprint_quorvik's shell loop: a million hosts would take minutes there.
    awk -v n="$hosts" -v a="$FOOTPRINT_ADDRESS" 'BEGIN {
        printf "[config]\r\nconnection=1\r\n"
        for (i = 0; i < n; i++)
            printf "[host%06d.dyn.example]\r\npassword=pw%d\r\nlasttried=%s\r\nlastupdate=Mar 5 2003 14:07\r\npointsto=%s\r\n", i, i, a, a
    }' >"$work/app/quorvik.INI"
    size=$(stat -c %s "$work/app/quorvik.INI")
    before=$(sha256sum <"$work/app/quorvik.INI")
    line=$("$build/bench/footprint/footprint_probe" --class quorvik --idle "$idle" --settle 5 -- "$work/app/quorvik")
    if [[ $(sha256sum <"$work/app/quorvik.INI") != "$before" ]]; then
        echo "the settings file changed at $hosts hosts: the idle figures are not idle" >&2
        exit 1
    fi
    declare -A f=()
    for field in $line; do
        f[${field%%=*}]=${field#*=}
    done
    awk -v h="$hosts" -v s="$size" -v st="${f[startup_ms]}" -v c="${f[cpu_s]}" -v i="$idle" \
        -v p="${f[peak_rss_kb]}" -v r="${f[rss_kb]}" \
        'BEGIN { printf "%9d %9.2f %12.0f %16.2f %14.1f %9.1f\n", h, s / 1e6, st, c * 1000 / i, p / 1024, r / 1024 }'
done
