#!/usr/bin/env bash
# Quorvik's icon on the notification area of a real panel, Debian's Xfce panel, which hosts
# StatusNotifierItems over the session bus and XEmbed icons alike. Three starts, each on a desktop
# of its own: with the panel's session bus (StatusNotifierItem, whose menu the panel is given over
# the bus), without any bus (XEmbed), and
# before the panel (the panel comes a few seconds later, as at login). Each time the icon shows,
# the window goes out of sight into it (or, with no tray yet, stays in reach), and a double-click
# on the icon with xdotool brings the window back. Last, a second start of the same program.
# Usage: panel_test.sh QUORVIK. Exit status 0 passed, 1 failed, 77 skipped.
set -uo pipefail
binary=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/desktop/test-desktop.sh"

artifacts=${QUORVIK_ARTIFACTS:-$(mktemp -d)}/panel
mkdir -p "$artifacts"
rm -f "$artifacts"/*.png
work=$(mktemp -d)
quorvikPid=""

stop_quorvik() {
    if [[ -n $quorvikPid ]]; then
        test_desktop_end_process "$quorvikPid"
        quorvikPid=""
    fi
}
cleanup() {
    stop_quorvik
    test_desktop_stop
    rm -rf "$work"
}
trap cleanup EXIT

mode=""
fail() {
    echo "FAIL ($mode): $*"
    import -window root "$artifacts/$mode-failure.png" 2>/dev/null
    [[ -f $run/quorvik.log ]] && sed 's/^/quorvik: /' "$run/quorvik.log" | tail -n 20
    [[ -f $run/xfce4-panel.log ]] && sed 's/^/panel: /' "$run/xfce4-panel.log" | tail -n 10
    [[ -f $run/xvfb.log ]] && sed 's/^/xvfb: /' "$run/xvfb.log" | tail -n 10
    echo "DISPLAY=${DISPLAY:-} xdpyinfo: $(xdpyinfo >/dev/null 2>&1 && echo answers || echo no answer)"
    exit 1
}

# A copy of the program, and a settings file that already holds the connection type, so that no
# question comes first.
program=$work/program/bin/quorvik
mkdir -p "$work/program/bin"
cp "$binary" "$program"
printf '[config]\nconnection=1\n' >"$work/program/bin/quorvik.INI"

start_desktop() {
    local status=0
    run=$work/$mode
    mkdir -p "$run"
    test_desktop_start "$run" --tray "$1" || status=$?
    ((status == 77)) && exit 77
    ((status == 0)) || fail "the test desktop did not come up"
}

start_quorvik() {
    local bus=$1
    xdpyinfo >/dev/null 2>&1 || fail "the X server on $DISPLAY does not answer before Quorvik starts"
    mkdir -p "$run/home" "$run/quorvik-runtime"
    chmod 700 "$run/quorvik-runtime"
    HOME=$run/home XDG_RUNTIME_DIR=$run/quorvik-runtime XDG_CONFIG_HOME=$run/home/.config \
        XDG_DATA_HOME=$run/home/.local/share DBUS_SESSION_BUS_ADDRESS=$bus QT_QPA_PLATFORM=xcb \
        "$program" >"$run/quorvik.log" 2>&1 &
    quorvikPid=$!
}

window_shown() { [[ -n $(xdotool search --onlyvisible --name '^Quorvik$' 2>/dev/null) ]]; }
window_created() { [[ -n $(xdotool search --name '^Quorvik$' 2>/dev/null) ]]; }

# The icon as a StatusNotifierItem: registered with the panel's watcher, and drawn in the panel's
# notification area, whose window then is wider than its empty self.
item_registered() {
    dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:RegisteredStatusNotifierItems 2>/dev/null | grep -q 'StatusNotifierItem'
}
notification_area() {
    local window
    for window in $(embedded_windows_of_class wrapper-2.0); do
        if (($(xwininfo -id "$window" | awk '/Width:/ { print $2 }') >= 16)); then
            echo "$window"
            return 0
        fi
    done
    return 1
}
icon_embedded() { [[ -n $(embedded_windows_of_class quorvik) ]]; }

# The menu that the item gives the panel to show on a right click: the tray menu's items, read
# over the bus as the panel reads them (the access keys' "&" become dbusmenu's "_").
item_menu_layout() {
    local item name path menu
    item=$(dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher         org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher         string:RegisteredStatusNotifierItems 2>/dev/null | grep -o '"[^"]*StatusNotifierItem"' | tr -d '"' | head -n 1)
    [[ -n $item ]] || return 1
    name=${item%%/*}
    path=/${item#*/}
    menu=$(dbus-send --session --print-reply --dest="$name" "$path" org.freedesktop.DBus.Properties.Get         string:org.kde.StatusNotifierItem string:Menu 2>/dev/null | grep -o 'object path "[^"]*"' | cut -d'"' -f2)
    [[ -n $menu && $menu != /NO_DBUSMENU ]] || return 1
    dbus-send --session --print-reply --dest="$name" "$menu" com.canonical.dbusmenu.GetLayout         int32:0 int32:-1 array:string: 2>/dev/null
}

double_click() {
    xdotool mousemove --window "$1" 11 16 click --repeat 2 --delay 100 1 || fail "xdotool could not click"
    wait_until 10 window_shown || fail "a double-click on the icon did not bring the window back"
}

check_window_went_to_the_icon() {
    wait_until 10 window_created || fail "the main window was not created"
    # It shows once, then goes out of sight at its first activation.
    sleep 1
    window_shown && fail "the window did not go into the notification area"
}

mode=statusnotifieritem
start_desktop xfce
start_quorvik "$DBUS_SESSION_BUS_ADDRESS"
wait_until 20 item_registered || fail "no StatusNotifierItem was registered with the panel"
area=$(wait_until 10 notification_area && notification_area) || fail "the panel shows no icon"
icon_embedded && fail "the icon came as an XEmbed icon as well"
# Given once the icon is up, a moment after the item registered; a machine busy with other tests
# (and a sanitizer build) can take many seconds over it.
item_menu_property() {
    local item
    item=$(dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:RegisteredStatusNotifierItems 2>/dev/null | grep -o '"[^"]*StatusNotifierItem"' | tr -d '"' | head -n 1)
    echo "item ${item:-none}, its Menu: $(dbus-send --session --print-reply --dest="${item%%/*}" "/${item#*/}" \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierItem string:Menu 2>&1 | tail -n 1)"
}
wait_until 40 item_menu_layout || fail "the item gives the panel no menu ($(item_menu_property))"
layout=$(item_menu_layout) || fail "the item's menu went away"
for label in "Sh_ow Quorvik" "_Update All Now" "Start at _Login" "E_xit"; do
    grep -qF "\"$label\"" <<<"$layout" || fail "the item's menu has no \"$label\": $layout"
done
check_window_went_to_the_icon
import -window root "$artifacts/$mode.png"
double_click "$area"
echo "$mode: the icon is in the panel, and a double-click brought the window back"
stop_quorvik
test_desktop_stop

mode=xembed
start_desktop xfce
start_quorvik disabled:
wait_until 20 icon_embedded || fail "no XEmbed icon was embedded in the panel"
icon=$(embedded_windows_of_class quorvik | head -n 1)
check_window_went_to_the_icon
import -window root "$artifacts/$mode.png"
double_click "$icon"
echo "$mode: the icon is in the panel, and a double-click brought the window back"
stop_quorvik
test_desktop_stop

mode=panel-after-quorvik
start_desktop bus
start_quorvik "$DBUS_SESSION_BUS_ADDRESS"
wait_until 10 window_created || fail "the main window was not created"
sleep 2
# No tray yet: the window must stay within reach (here, with no window manager, on the screen).
window_shown || fail "with no tray the window went out of reach"
test_desktop_start_xfce_panel "$run" || fail "the panel did not come up"
wait_until 10 icon_embedded || fail "the icon did not come into the panel that started later"
icon=$(embedded_windows_of_class quorvik | head -n 1)
import -window root "$artifacts/$mode.png"
double_click "$icon"
echo "$mode: the icon came into the late panel, and a double-click brings the window back"
stop_quorvik
test_desktop_stop

# Started again from the menu while it sits in the notification area: the running copy's window
# comes forward, the second start ends at once, and the panel still holds one icon.
mode=second-start
start_desktop xfce
start_quorvik disabled:
wait_until 20 icon_embedded || fail "no XEmbed icon was embedded in the panel"
check_window_went_to_the_icon
started=$SECONDS
HOME=$run/home XDG_RUNTIME_DIR=$run/quorvik-runtime XDG_CONFIG_HOME=$run/home/.config \
    XDG_DATA_HOME=$run/home/.local/share DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb \
    timeout 10 "$program" >"$run/again.log" 2>&1
status=$?
((status == 0)) || fail "the second start ended with status $status: $(cat "$run/again.log")"
((SECONDS - started <= 5)) || fail "the second start took $((SECONDS - started)) s to end"
wait_until 5 window_shown || fail "the second start did not bring the running copy's window forward"
(($(embedded_windows_of_class quorvik | wc -l) == 1)) || fail "the panel holds more than one icon of Quorvik"
echo "$mode: the second start ended with status 0 and brought the window forward; one icon"
stop_quorvik
echo "PASS: screenshots in $artifacts"
