#!/usr/bin/env bash
# Runs a Windows program under Wine: the cross build's test emulator. The prefix is the build's own
# (WINEPREFIX, set by the tests) and booted once; its wineserver then serves every test program.
# Usage: wine-run.sh program.exe [arguments...]
set -euo pipefail
export WINEPREFIX=${WINEPREFIX:-$HOME/.wine-quorvik}
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec wine "$@"
