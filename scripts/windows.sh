#!/usr/bin/env bash
# Installs what is missing, cross-builds Quorvik for 32-bit Windows and, with "test", runs its
# Windows tests under Wine. Usage: windows.sh [build|test] [build-dir] [extra cmake arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-build}
build=${2:-$root/build-windows}
shift 2 || shift $# || true
"$root/scripts/install-deps.sh" windows
tests=OFF
if [ "$what" = test ]; then
    tests=ON
    set -- -DQUORVIK_UPDATE_SERVICE_BASE=http://127.0.0.1:8 "$@"
fi
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" \
    -DQUORVIK_BUILD_TESTS=$tests "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
if [ "$what" = test ]; then
    cd "$build"
    ctest --output-on-failure --parallel "$(nproc)" --timeout 300
fi
