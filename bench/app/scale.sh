#!/usr/bin/env bash
# The update-cycle tick (the idle one, and the walk that a change of the file or of the address
# makes) and the resident memory at each host count, one process per count and kind, so that each
# peak is that count's own. Prints the benchmark's medians; memory against the file's size is the
# figure to watch.
# Usage: bench/app/scale.sh BUILD-DIR [HOST-COUNT...]
set -euo pipefail
if (($# < 1)); then
    echo "usage: $0 BUILD-DIR [HOST-COUNT...]" >&2
    exit 2
fi
benchmark=$1/bench/app/app_tick_benchmark
shift
counts=("$@")
((${#counts[@]})) || counts=(1 1000 10000 100000)
for kind in Tick Walk; do
    for hosts in "${counts[@]}"; do
        "$benchmark" --benchmark_filter="BM_${kind}WithNoHostDue/$hosts\$" --benchmark_repetitions=3 \
            --benchmark_report_aggregates_only=true 2>/dev/null | grep _median || true
    done
done
