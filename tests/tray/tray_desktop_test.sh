#!/usr/bin/env bash
# The notification icon on a real X desktop: it shows in an XEmbed tray, a right click on it opens
# its menu (twice: the item chosen by its key runs), a double-click on it brings the hidden window back, and closing the window removes the icon and ends the program.
# Usage: tray_desktop_test.sh PATH-TO-tray_harness
set -uo pipefail
harness=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/desktop/test-desktop.sh"

artifacts=${QUORVIK_ARTIFACTS:-$(mktemp -d)}
mkdir -p "$artifacts"
work=$(mktemp -d)
harnessPid=""

cleanup() {
    if [[ -n $harnessPid ]]; then
        test_desktop_end_process "$harnessPid"
    fi
    test_desktop_stop
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [[ -f $work/harness.log ]] && sed 's/^/harness: /' "$work/harness.log" >&2
    exit 1
}

test_desktop_start "$work"
status=$?
((status == 0)) || exit "$status"
echo "X server on $DISPLAY with a tray host"

DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb "$harness" >"$work/harness.log" 2>&1 &
harnessPid=$!

class=quorvik-tray-harness
title="Quorvik tray harness"
icon_embedded() { [[ -n $(embedded_windows_of_class "$class") ]]; }
wait_until 20 icon_embedded || fail "no tray icon window of class $class was embedded in the tray"
icon=$(embedded_windows_of_class "$class" | head -n 1)
grep -q "tray icon shown: yes" "$work/harness.log" || fail "the shell refused the add"
echo "tray icon window $icon is embedded"

# Give the icon a moment to paint, then keep the whole screen and the icon alone as artefacts.
sleep 0.5
import -window root "$artifacts/tray-desktop.png" || fail "could not take a screenshot"
import -window "$icon" "$artifacts/tray-icon.png" || fail "could not take a picture of the icon"
colours=$(identify -format '%k' "$artifacts/tray-icon.png")
((colours > 1)) || fail "the tray icon is blank ($colours colour)"
echo "screenshots in $artifacts (icon of $colours colours)"

menu_shown() { [[ -n $(xdotool search --onlyvisible --class "$class" 2>/dev/null | grep -vx "$icon") ]]; }
menu_gone() { ! menu_shown; }
said() { [[ $(grep -c "menu item chosen: say" "$work/harness.log") -ge $1 ]]; }
for round in 1 2; do
    xdotool mousemove --window "$icon" 11 15 click 3 || fail "xdotool could not right-click"
    wait_until 10 menu_shown || fail "the right click opened no menu (round $round)"
    xdotool key s || fail "could not send the menu's key"
    wait_until 10 said "$round" || fail "the menu's item did not run (round $round)"
    wait_until 10 menu_gone || fail "the menu stayed open after its item ran"
    # Two right clicks within Qt's double-click time are a right double-click, which opens nothing.
    sleep 1
done
echo "a right click opened the menu and its item ran, twice"

window_shown() { [[ -n $(xdotool search --onlyvisible --name "$title" 2>/dev/null) ]]; }
window_shown && fail "the window is visible before the double-click"
xdotool mousemove --window "$icon" 11 15 click --repeat 2 --delay 100 1 || fail "xdotool could not click"
wait_until 10 window_shown || fail "the double-click did not bring the window back"
echo "the double-click brought the window back"

window=$(xdotool search --onlyvisible --name "$title" | head -n 1)
xdotool windowfocus --sync "$window" || fail "could not focus the window"
xdotool key --clearmodifiers Escape || fail "could not send Escape"

icon_gone() { ! xwininfo -id "$icon" >/dev/null 2>&1; }
harness_gone() { ! kill -0 "$harnessPid" 2>/dev/null; }
wait_until 10 icon_gone || fail "the tray icon window is still there after the window was closed"
harness_gone && fail "the icon went only with the program's end, not when the component was destroyed"
echo "closing the window removed the tray icon"

wait_until 10 harness_gone || fail "the program did not end after its window was closed"
wait "$harnessPid"
exitStatus=$?
harnessPid=""
((exitStatus == 0)) || fail "the program ended with status $exitStatus"
echo "the program ended with status 0"
