#!/usr/bin/env bash
# Runs a Windows test program under Wine on a private X desktop with a window manager (openbox, so
# that Wine's windows come and go without waiting for one) and Wine's own tray window, in a copy of
# the build's booted prefix, so that the program's Wine desktop and tray live and die with this run.
# Usage: wine-desktop.sh BOOTED_PREFIX PROGRAM.exe [ARGUMENTS...]
# Exit status: the program's, or 77 when no X server can run here.
set -u
here=$(cd "$(dirname "$0")" && pwd)
scripts=$here/../../../scripts
# shellcheck source=../../support/desktop/test-desktop.sh
source "$here/../../support/desktop/test-desktop.sh"
booted=$1
shift

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvik-wine-desktop.XXXXXX")
prefix=$work/prefix
stop() {
    "$scripts/wine-boot.sh" stop "$prefix"
    test_desktop_stop
    rm -rf "$work"
}
trap stop EXIT

test_desktop_start "$work" --tray openbox || exit $?
"$scripts/wine-boot.sh" copy "$booted" "$prefix" || exit 1
WINEPREFIX=$prefix timeout --kill-after=5 240 "$scripts/wine-run.sh" "$@"
