#!/usr/bin/env bash
# Installs what is missing, cross-builds Quorvik for 32-bit Windows and, with "test", runs its
# Windows tests under Wine. Usage: windows.sh [build|test] [build-dir] [extra cmake arguments...]
# A plain build (build-windows by default) is a Release build for users; the tests build in a
# folder of their own (build-windows-tests), since their loopback update service stays in the
# folder's CMake cache and would otherwise reach the executable of a later plain build there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-build}
case "$what" in
build) build=${2:-$root/build-windows} tests=OFF ;;
test) build=${2:-$root/build-windows-tests} tests=ON ;;
*)
    echo "usage: windows.sh [build|test] [build-dir] [extra cmake arguments...]" >&2
    exit 2
    ;;
esac
shift 2 || shift $# || true
cache=$build/CMakeCache.txt
if [ -f "$cache" ] && ! grep -qx "QUORVIK_BUILD_TESTS:BOOL=$tests" "$cache"; then
    if [ $tests = ON ]; then
        echo "$build is a plain build; the tests need a folder of their own" >&2
    else
        echo "$build is configured for the tests; a plain build needs a folder of its own" >&2
    fi
    exit 2
fi
"$root/scripts/install-deps.sh" windows
if [ $tests = ON ]; then
    set -- -DQUORVIK_UPDATE_SERVICE_BASE=http://127.0.0.1:8 "$@"
elif [ ! -f "$cache" ]; then
    set -- -DCMAKE_BUILD_TYPE=Release "$@"
fi
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" \
    -DQUORVIK_BUILD_TESTS=$tests "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
if [ $tests = ON ]; then
    cd "$build"
    ctest --output-on-failure --parallel "$(nproc)" --timeout 300
fi
