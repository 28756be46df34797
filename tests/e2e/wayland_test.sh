#!/usr/bin/env bash
# Quorvik under Wayland: Debian's weston on its headless back end, Qt's Wayland platform, and a
# StatusNotifierItem host of the test's own on a private session bus. Quorvik must start without
# a complaint, register its icon with the host, answer the host's activation (the call a panel
# makes on a click) and run its update cycle. A headless weston has no seat, so it never gives the
# window the focus, and the window, never activated, stays in sight rather than going to the tray.
# Usage: wayland_test.sh QUORVIK. Exit status 0 passed, 1 failed, 77 skipped.
set -uo pipefail
binary=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/desktop/test-desktop.sh"

skip() {
    echo "SKIP: $*"
    exit 77
}
command -v weston >/dev/null || skip "weston is not installed"
command -v dbus-daemon >/dev/null || skip "dbus-daemon is not installed"
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 || skip "qt6-wayland is not installed"
# The host runs on the system's Python, where Debian installs the D-Bus and GLib bindings.
/usr/bin/python3 -c 'import dbus, gi' 2>/dev/null || skip "python3-dbus or python3-gi is not installed"

artifacts=${QUORVIK_ARTIFACTS:-$(mktemp -d)}/wayland
mkdir -p "$artifacts"
rm -f "$artifacts"/*.png
work=$(mktemp -d)
pids=()
cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    for log in quorvik host weston; do
        [[ -f $work/$log.log ]] && tail -n 15 "$work/$log.log" | sed "s/^/$log: /"
    done
    exit 1
}

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export WAYLAND_DISPLAY=quorvik-test
weston --backend=headless-backend.so --use-pixman --debug --socket="$WAYLAND_DISPLAY" --width=640 \
    --height=480 --idle-time=0 >"$work/weston.log" 2>&1 &
pids+=($!)
wait_until 10 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "weston did not start"

: >"$work/bus-address"
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus-address" >"$work/bus.log" 2>&1 &
pids+=($!)
wait_until 10 test -s "$work/bus-address" || fail "the session bus did not start"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus-address")
export DBUS_SESSION_BUS_ADDRESS
/usr/bin/python3 "$here/status_notifier_host.py" >"$work/host.log" 2>&1 &
pids+=($!)
wait_until 10 grep -q READY "$work/host.log" || fail "the StatusNotifierItem host did not start"

# A copy of the program; a host to update, and the connection type already settled, so that no
# question comes first.
program=$work/program/bin/quorvik
mkdir -p "$(dirname "$program")"
cp "$binary" "$program"
settings=$work/program/bin/quorvik.INI
printf '[config]\nconnection=1\n[alpha]\npassword=secret\n' >"$settings"

mkdir -p "$work/home"
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
    QT_QPA_PLATFORM=wayland "$program" >"$work/quorvik.log" 2>&1 &
quorvik=$!
pids+=($quorvik)

items() {
    dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:RegisteredStatusNotifierItems 2>/dev/null | grep -o '"[^"]*/StatusNotifierItem"' | tr -d '"'
}
has_item() { [[ -n $(items) ]]; }
wait_until 20 has_item || fail "Quorvik registered no StatusNotifierItem with the host"
echo "the icon is registered with the host: $(items | tail -n 1)"

cycle_ran() { grep -q '^lasttried=' "$settings"; }
wait_until 10 cycle_ran || fail "the update cycle did not try the host"
echo "the update cycle tried the host"

screenshot() { (cd "$artifacts" && weston-screenshooter >/dev/null 2>&1 && mv wayland-screenshot-*.png "$1.png"); }
screenshot started
# The host's activation, as a panel sends it on a click; twice, as for a double-click.
item=$(items | tail -n 1)
for click in 1 2; do
    dbus-send --session --print-reply --dest="${item%%/*}" "/${item#*/}" org.kde.StatusNotifierItem.Activate \
        int32:10 int32:10 >/dev/null 2>"$work/activate.log" || fail "Activate failed: $(cat "$work/activate.log")"
done
sleep 1
screenshot activated
kill -0 "$quorvik" 2>/dev/null || fail "Quorvik ended after the activation"
window_drawn() { (($(identify -format '%k' "$artifacts/activated.png") > 1)); }
[[ -f $artifacts/activated.png ]] && ! window_drawn && fail "nothing is drawn after the activation"

# What Wayland does not allow (placing the window, asking for the focus, the taskbar hint) is
# left out, not tried and complained about.
if grep -Ei 'warn|error|not support|could not|failed' "$work/quorvik.log"; then
    fail "Quorvik complained under Wayland"
fi
echo "PASS: no complaint from Quorvik under Wayland; screenshots in $artifacts"
