#!/usr/bin/env bash
# How the real quorvik's costs grow with the settings file: for each host count, a copy of the
# build's quorvik beside a file of that many hosts, all up to date, on the same private desktop as
# run.sh. Prints per count the file's size, the start-up time to the tray icon and to the window
# shown with the host lists filled, the CPU time of one idle second (one update tick, one status
# refresh, one detector poll) and the resident memory, peak and current, from /proc/PID/status;
# then each count against the first one: idle CPU as a ratio, the resident memory that it adds per
# byte of the file it adds, and the peak against the steady figure. SCALE_ROUNDS rounds (default
# 3) take the counts in turn, so that a change in the machine's load meets every count alike; each
# figure is the median of its rounds. Needs root, like run.sh.
# Usage: [SCALE_ROUNDS=N] bench/footprint/scale.sh BUILD-DIR [IDLE-SECONDS] [HOST-COUNT...]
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
((${#counts[@]})) || counts=(1 10000 100000 1000000)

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

rounds=${SCALE_ROUNDS:-3}
for hosts in "${counts[@]}"; do
    app="$work/app-$hosts"
    mkdir -p "$app"
    cp "$build/src/quorvik" "$app/quorvik"
    # awk rather than footprint_quorvik's shell loop: a million hosts would take minutes there.
    awk -v n="$hosts" -v a="$FOOTPRINT_ADDRESS" 'BEGIN {
        printf "[config]\r\nconnection=1\r\n"
        for (i = 0; i < n; i++)
            printf "[host%06d.dyn.example]\r\npassword=pw%d\r\nlasttried=%s\r\nlastupdate=Mar 5 2003 14:07\r\npointsto=%s\r\n", i, i, a, a
    }' >"$app/quorvik.INI"
done

results="$work/results"
for ((round = 1; round <= rounds; round++)); do
    for hosts in "${counts[@]}"; do
        app="$work/app-$hosts"
        before=$(sha256sum <"$app/quorvik.INI")
        line=$("$build/bench/footprint/footprint_probe" --class quorvik --idle "$idle" --settle 5 -- "$app/quorvik")
        if [[ $(sha256sum <"$app/quorvik.INI") != "$before" ]]; then
            echo "the settings file changed at $hosts hosts: the idle figures are not idle" >&2
            exit 1
        fi
        echo "hosts=$hosts file_bytes=$(stat -c %s "$app/quorvik.INI") $line" >>"$results"
    done
done

python3 - "$results" "$idle" "$rounds" <<'PY'
import statistics, sys

results, idle, rounds = sys.argv[1], float(sys.argv[2]), sys.argv[3]
runs = {}
for text in open(results):
    fields = dict(f.split("=", 1) for f in text.split())
    runs.setdefault(int(fields["hosts"]), []).append(fields)

def median(hosts, key):
    values = [float(r[key]) for r in runs[hosts] if key in r]
    return statistics.median(values) if values else float("nan")

counts = list(runs)
print(f"median of {rounds} rounds, {idle:.0f} s idle each")
print(f"{'hosts':>9} {'file_MB':>9} {'startup_ms':>11} {'ready_ms':>9} {'idle_ms_per_s':>14} {'peak_rss_MB':>12} {'rss_MB':>8}")
for hosts in counts:
    print(f"{hosts:>9} {median(hosts, 'file_bytes') / 1e6:>9.2f} {median(hosts, 'startup_ms'):>11.0f}"
          f" {median(hosts, 'ready_ms'):>9.0f} {median(hosts, 'cpu_s') * 1000 / idle:>14.3f}"
          f" {median(hosts, 'peak_rss_kb') / 1024:>12.1f} {median(hosts, 'rss_kb') / 1024:>8.1f}")
first = counts[0]
print(f"\nagainst {first} host(s): idle CPU ratio, resident bytes added per file byte added, peak / steady")
for hosts in counts[1:]:
    cpu = median(hosts, "cpu_s") / median(first, "cpu_s")
    grown = (median(hosts, "rss_kb") - median(first, "rss_kb")) * 1024
    file_grown = median(hosts, "file_bytes") - median(first, "file_bytes")
    peak = median(hosts, "peak_rss_kb") / median(hosts, "rss_kb")
    print(f"{hosts:>9} idle x{cpu:.2f}   {grown / file_grown:.2f} bytes per file byte"
          f" ({grown / (hosts - first):.0f} bytes a host)   peak x{peak:.3f}")
PY
