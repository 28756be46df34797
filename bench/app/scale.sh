#!/usr/bin/env bash
# The update-cycle tick and the resident memory at each host count, one process per count, so that
# each peak is that count's own. Prints the benchmark's rows; memory against the file's size is the
# figure to watch (it should stay within 4 times the file plus the one-host figure).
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
for hosts in "${counts[@]}"; do
    "$benchmark" --benchmark_filter="BM_TickWithNoHostDue/$hosts\$" --benchmark_repetitions=3 \
        --benchmark_report_aggregates_only=true 2>/dev/null | grep -E '_median|_mean' | grep median
done
