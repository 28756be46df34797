#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
# Usage: test.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-tests}
shift || true
"$root/scripts/install-deps.sh" test
"$root/scripts/build.sh" "$build" -DQUORVIK_UPDATE_SERVICE_BASE=http://127.0.0.1:8 \
    -DQUORVIK_BUILD_TESTS=ON -DQUORVIK_BUILD_BENCHMARKS=ON "$@"
mkdir -p "$build/artifacts"
cd "$build"
# No session bus for the test run: a Qt program would otherwise start one that outlives it.
export DBUS_SESSION_BUS_ADDRESS=disabled:
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
