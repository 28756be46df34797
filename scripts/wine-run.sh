#!/usr/bin/env bash
# Runs a Windows program under Wine: the cross build's test emulator. The prefix is the build's own
# (WINEPREFIX, set by the tests) and booted once; its wineserver then serves every test program.
# With --server, runs the prefix's wineserver with the arguments instead.
# Usage: wine-run.sh program.exe [arguments...] | wine-run.sh --server [wineserver arguments...]
set -euo pipefail
# shellcheck source=wine-env.sh
source "$(dirname "$0")/wine-env.sh"
if [ "${1:-}" = --server ]; then
    shift
    exec wineserver "$@"
fi
exec wine "$@"
