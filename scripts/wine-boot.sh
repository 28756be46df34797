#!/usr/bin/env bash
# Boots a Wine prefix for the Windows tests and keeps its wineserver running, or stops it; or makes
# a private copy of a booted prefix, for a test whose Wine desktop and tray must live and die with it.
# Usage: wine-boot.sh start|stop <prefix> | wine-boot.sh copy <booted prefix> <new prefix>
set -euo pipefail
action=$1
export WINEPREFIX=$2
# shellcheck source=wine-env.sh
source "$(dirname "$0")/wine-env.sh"
case "$action" in
start)
    mkdir -p "$WINEPREFIX"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        # A new prefix's registry lives in its server until the server ends. Tests that copy the
        # prefix (the desktop tests) read it from disk, so the first boot runs under a server of its
        # own that is left to end, which writes the registry out.
        wineboot --init </dev/null >"$WINEPREFIX.boot.log" 2>&1
        timeout 120 wineserver -w || true
    fi
    # A server that lingers a minute after its last program, so that it serves the whole run and
    # still goes away by itself when the stop step never comes. Neither it nor the programs that
    # the boot leaves running may hold the caller's output open: ctest would wait for them.
    wineserver -p60 </dev/null >/dev/null 2>&1 || true
    # Booting also starts the prefix's service processes, which would otherwise come up with the
    # first test program and hold its output open until the server ends.
    wineboot </dev/null >>"$WINEPREFIX.boot.log" 2>&1
    ;;
stop)
    # Only this prefix's Wine: its server and what that serves.
    wineserver -k 2>/dev/null || true
    ;;
copy)
    # Hard links for the files Wine only reads; own copies of the registry, which it rewrites.
    cp -al "$WINEPREFIX" "$3"
    for hive in system.reg user.reg userdef.reg; do
        if [ -f "$WINEPREFIX/$hive" ]; then
            cp --remove-destination "$WINEPREFIX/$hive" "$3/$hive"
        fi
    done
    ;;
esac
