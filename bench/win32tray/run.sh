#!/usr/bin/env bash
# The Windows figures in one command: builds Quorvik as the README's scripts/windows.sh does (a
# plain Release build, here with the bare tray program beside it) and measures start-up to the tray
# icon (startup.py, median of 9) and the idle cost (idle.py) under Wine next to bare_tray.exe.
# Usage: bench/win32tray/run.sh [build-dir]   (default build-windows; needs Xvfb, openbox and Wine)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-windows}
"$root/scripts/windows.sh" build "$build" -DQUORVIK_BUILD_BENCHMARKS=ON
python3 "$root/bench/win32tray/startup.py" "$build" 9
python3 "$root/bench/win32tray/idle.py" "$build" 5 30
