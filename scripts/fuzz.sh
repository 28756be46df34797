#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour sanitizers) and runs each
# for a bounded time on a copy of its seed corpus; fails when any target finds a crash.
# Usage: fuzz.sh [build-dir] [seconds-per-target]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-fuzz}
seconds=${2:-20}

"$root/scripts/install-deps.sh" test
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$build" -j"$(nproc)"

targets=(fuzz_settings_file fuzz_reply_code fuzz_update_url fuzz_location fuzz_http_reply fuzz_curl_reply fuzz_http_reply_reader fuzz_check_ip_reply fuzz_dyndns2_reply fuzz_cloudflare_reply)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=()
for target in "${targets[@]}"; do
    # The committed corpus stays as it is; what the run adds lands in the copy.
    mkdir -p "$work/$target"
    cp -r "$root/fuzz/corpus/$target/." "$work/$target/"
    echo "== $target (${seconds}s)"
    if ! (cd "$work" && "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/$target-" "$work/$target" 2>"$work/$target.log"); then
        tail -n 40 "$work/$target.log" >&2
        mkdir -p "$build/crashes"
        cp "$work/$target"-* "$build/crashes/" 2>/dev/null || true
        failed+=("$target")
    else
        grep -E '^(stat::number_of_executed_units|#[0-9]+ +DONE)' "$work/$target.log" || true
    fi
done
if ((${#failed[@]})); then
    echo "fuzzing found crashes in: ${failed[*]} (inputs kept in $build/crashes)" >&2
    exit 1
fi
echo "fuzzing: no crash in ${#targets[@]} targets"
