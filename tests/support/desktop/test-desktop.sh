#!/usr/bin/env bash
# The one bring-up of the test desktop: a private X server (Xvfb, no window manager) with a
# notification-area host in it. The shell tests and benchmarks source this file; the C++ tests
# (desktop/X11Session.cpp) and the Python ones (desktop/desktop.py) run it with --serve.
#
# Sourced from bash:
#   test_desktop_start WORK [--tray KIND] [--size WxH]
#           starts the desktop, with its logs in WORK, and exports the variables its clients need
#           (DISPLAY, listed in TEST_DESKTOP_VARIABLES); returns 77 when it cannot run here and 1
#           when it started but its tray never came up, with the reason on standard error
#   test_desktop_stop           stops what test_desktop_start started (safe to call twice)
#   wait_until SECONDS CMD...   runs CMD every 0.1 s until it succeeds or SECONDS have passed
#   embedded_windows_of_class CLASS   the windows of a WM_CLASS that sit inside another window
#   test_desktop_start_xfce_panel WORK   starts the Xfce panel on a desktop of tray kind "bus"
#           (for a panel that comes after the program, as at login)
# Run:
#   test-desktop.sh --serve [--tray KIND] [--size WxH] [--work DIR]
#           starts the desktop, prints a NAME=VALUE line for each variable of
#           TEST_DESKTOP_VARIABLES and then READY, and keeps the desktop until its standard input
#           closes or it gets SIGTERM. When the desktop cannot start it prints "SKIP: why" (status
#           77) or "FAIL: why" (status 1) instead.
#   test-desktop.sh [--tray KIND] [--size WxH] [--work DIR] -- COMMAND [ARG...]
#           runs COMMAND on the desktop and ends with its status (77 when there is no desktop).
# Tray kinds: xembed (trayer, the default); none; openbox (no tray host, but a window manager,
# under which a program with a tray window of its own, as Wine has, shows it); xfce (a private
# session bus, exported as DBUS_SESSION_BUS_ADDRESS, and Debian's Xfce panel with only its
# notification area, which hosts StatusNotifierItems on that bus and XEmbed icons alike); bus (the
# session bus alone); xembed-bus (trayer on a session bus that starts no service of the system).
# A new kind is one more _test_desktop_tray_<kind> function. Every wait has a deadline, and only
# processes started here are stopped, by their ids.

TEST_DESKTOP_PIDS=()
TEST_DESKTOP_VARIABLES=()
# What is started here dies with the shell that started it, however that ends.
if command -v setpriv >/dev/null 2>&1; then
    _TEST_DESKTOP_DYING_WITH_US=(setpriv --pdeathsig TERM --)
else
    _TEST_DESKTOP_DYING_WITH_US=()
fi

wait_until() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    while ((SECONDS < deadline)); do
        if "$@" >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.1
    done
    "$@" >/dev/null 2>&1
}

# The ids of the windows of a WM_CLASS that are embedded somewhere, that is whose parent is not
# the root window: tray icons, for a program that has no other embedded window.
embedded_windows_of_class() {
    local class=$1 window
    for window in $(xdotool search --class "$class" 2>/dev/null); do
        if ! xwininfo -tree -id "$window" 2>/dev/null | grep -q '^  Parent window id: .*(the root window)'; then
            echo "$window"
        fi
    done
}

test_desktop_start() {
    local work=$1 tray=xembed size=640x480
    shift
    while (($#)); do
        case $1 in
        --tray) tray=$2 ;;
        --size) size=$2 ;;
        *)
            echo "test_desktop_start: unknown option $1" >&2
            return 2
            ;;
        esac
        shift 2
    done
    if ! declare -F "_test_desktop_tray_$tray" >/dev/null; then
        echo "test_desktop_start: no tray of kind $tray" >&2
        return 2
    fi
    mkdir -p "$work"
    local status attempt
    for attempt in 1 2; do
        status=0
        _test_desktop_x_server "$work" "$size" || status=$?
        if ((status == 0)); then
            "_test_desktop_tray_$tray" "$work" || status=$?
        fi
        # An X server that ends on its own while it starts (its keymap compiler failing on a busy
        # machine, "XKB: Failed to compile keymap") says nothing of the program under test: it is
        # started once more, and only a second such end fails the bring-up.
        if ((status != 1 || attempt == 2)) || _test_desktop_running "$_TEST_DESKTOP_X_SERVER"; then
            break
        fi
        echo "test desktop: the X server ended while the desktop came up ($(tail -n 2 "$_TEST_DESKTOP_X_LOG" | tr '\n' ' ')); starting it once more" >&2
        test_desktop_stop
    done
    if ((status == 77)); then
        test_desktop_stop
    fi
    return "$status"
}

test_desktop_stop() {
    local i
    # Reverse order: the clients of the X server before the server.
    for ((i = ${#TEST_DESKTOP_PIDS[@]} - 1; i >= 0; i--)); do
        test_desktop_end_process "${TEST_DESKTOP_PIDS[i]}"
    done
    TEST_DESKTOP_PIDS=()
}

# Ends one process that the caller started: asks it with TERM, and kills it when it has not ended
# within 5 s, so that no stop waits for ever on a process that hangs (it says which one did).
test_desktop_end_process() {
    local pid=$1 tries=50
    kill "$pid" 2>/dev/null || true
    while ((tries-- > 0)) && _test_desktop_running "$pid"; do
        sleep 0.1
    done
    if _test_desktop_running "$pid"; then
        echo "test desktop: $(cat "/proc/$pid/comm" 2>/dev/null) ($pid) did not end on TERM within 5 s; killed" >&2
        kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
}

# Whether the process runs; an ended child that is not yet waited for does not count.
_test_desktop_running() {
    local state
    state=$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)
    [[ -n $state && $state != Z ]]
}

_test_desktop_x_server() {
    local work=$1 size=$2
    if ! command -v Xvfb >/dev/null 2>&1; then
        echo "SKIP: Xvfb is not installed" >&2
        return 77
    fi
    # Xvfb picks a free display number itself and writes it to the given descriptor.
    local displayFile=$work/display
    : >"$displayFile"
    "${_TEST_DESKTOP_DYING_WITH_US[@]}" Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp \
        3>"$displayFile" >"$work/xvfb.log" 2>&1 &
    TEST_DESKTOP_PIDS+=($!)
    _TEST_DESKTOP_X_SERVER=$!
    _TEST_DESKTOP_X_LOG=$work/xvfb.log
    if ! wait_until 10 test -s "$displayFile"; then
        echo "SKIP: Xvfb cannot run here: $(tail -n 5 "$work/xvfb.log")" >&2
        return 77
    fi
    DISPLAY=":$(tr -d '[:space:]' <"$displayFile")"
    export DISPLAY
    TEST_DESKTOP_VARIABLES+=(DISPLAY)
    if ! wait_until 10 xdpyinfo; then
        echo "SKIP: Xvfb started but $DISPLAY never answered" >&2
        return 77
    fi
}

# For a client that could not reach the X server: whether the server still runs, answers, and what
# it said, so that a failed bring-up tells which side gave up.
_test_desktop_x_server_state() {
    local state=ended
    if _test_desktop_running "$_TEST_DESKTOP_X_SERVER"; then
        state=runs
    fi
    local answers=no
    if xdpyinfo >/dev/null 2>&1; then
        answers=yes
    fi
    echo "Xvfb $state, answers: $answers, its log: $(tail -n 5 "$_TEST_DESKTOP_X_LOG" | tr '\n' ' ')"
}

_test_desktop_tray_none() {
    :
}

# trayer, an XEmbed tray host. It owns the system-tray selection once it is ready to embed icons;
# its own window shows up on the root before that, so wait for the window and then a short settle.
_test_desktop_tray_xembed() {
    local work=$1
    "${_TEST_DESKTOP_DYING_WITH_US[@]}" trayer --edge top --align right --widthtype pixel --width 200 \
        --height 32 --SetDockType true >"$work/trayer.log" 2>&1 &
    TEST_DESKTOP_PIDS+=($!)
    if ! wait_until 10 _test_desktop_window_named '"trayer"\|"panel"'; then
        echo "the tray host (trayer) did not come up on $DISPLAY: $(tail -n 5 "$work/trayer.log"); $(_test_desktop_x_server_state)" >&2
        return 1
    fi
    sleep 0.5
}

# openbox, a window manager: Wine waits for one to map, focus and close its windows promptly, and
# shows the tray icons in a window of its own when no XEmbed host owns the tray selection. The
# manager names itself on the root window once it manages windows.
_test_desktop_tray_openbox() {
    local work=$1
    if ! command -v openbox >/dev/null 2>&1; then
        echo "SKIP: openbox is not installed" >&2
        return 77
    fi
    "${_TEST_DESKTOP_DYING_WITH_US[@]}" openbox --sm-disable >"$work/openbox.log" 2>&1 &
    TEST_DESKTOP_PIDS+=($!)
    if ! wait_until 10 _test_desktop_window_manager_ready; then
        echo "the window manager (openbox) did not come up on $DISPLAY: $(tail -n 5 "$work/openbox.log"); $(_test_desktop_x_server_state)" >&2
        return 1
    fi
}

_test_desktop_window_manager_ready() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id #'
}

# A session bus of the desktop's own. Its services (the panel's settings store among them) start
# with the bus's environment, so that environment points at the desktop's own configuration.
_test_desktop_tray_bus() {
    _test_desktop_session_bus "$1" --session
}

# A session bus of the desktop's own, with the dbus-daemon option that names its configuration.
_test_desktop_session_bus() {
    local work=$1 configuration=$2
    if ! command -v dbus-daemon >/dev/null 2>&1; then
        echo "SKIP: dbus-daemon is not installed" >&2
        return 77
    fi
    mkdir -p "$work/config" "$work/runtime"
    chmod 700 "$work/runtime"
    local addressFile=$work/bus-address
    : >"$addressFile"
    XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime "${_TEST_DESKTOP_DYING_WITH_US[@]}" \
        dbus-daemon "$configuration" --nofork --nopidfile --print-address=3 3>"$addressFile" >"$work/bus.log" 2>&1 &
    TEST_DESKTOP_PIDS+=($!)
    if ! wait_until 10 test -s "$addressFile"; then
        echo "the session bus did not start: $(tail -n 5 "$work/bus.log")" >&2
        return 1
    fi
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$addressFile")
    export DBUS_SESSION_BUS_ADDRESS
    TEST_DESKTOP_VARIABLES+=(DBUS_SESSION_BUS_ADDRESS)
}

# An XEmbed tray on a session bus of the desktop's own: for a program whose icon sits in trayer
# while the test watches what it says on the bus, a notification's service among them. The bus
# starts none of the system's services: only what the test runs on it answers there (the system's
# keyring, started on the first ask, would put its own window up).
_test_desktop_tray_xembed-bus() {
    local work=$1
    _test_desktop_bare_bus_configuration >"$work/bus.conf"
    _test_desktop_session_bus "$work" "--config-file=$work/bus.conf" || return
    _test_desktop_tray_xembed "$work"
}

_test_desktop_bare_bus_configuration() {
    cat <<'XML'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
XML
}

_test_desktop_tray_xfce() {
    local work=$1
    _test_desktop_tray_bus "$work" || return
    test_desktop_start_xfce_panel "$work"
}

# One panel across the top holding the notification area alone: no clock, menu or launcher to
# wait for or to click by mistake.
_test_desktop_xfce_panel_settings() {
    cat <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
XML
}

_test_desktop_status_notifier_host_registered() {
    dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:IsStatusNotifierHostRegistered 2>/dev/null | grep -q 'boolean true'
}

test_desktop_start_xfce_panel() {
    local work=$1
    if ! command -v xfce4-panel >/dev/null 2>&1; then
        echo "SKIP: xfce4-panel is not installed" >&2
        return 77
    fi
    local channel=$work/config/xfce4/xfconf/xfce-perchannel-xml
    mkdir -p "$channel"
    _test_desktop_xfce_panel_settings >"$channel/xfce4-panel.xml"
    # No window manager here: the panel must not wait for one.
    HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime "${_TEST_DESKTOP_DYING_WITH_US[@]}" \
        xfce4-panel --disable-wm-check >"$work/xfce4-panel.log" 2>&1 &
    TEST_DESKTOP_PIDS+=($!)
    # The notification area is ready once it hosts StatusNotifierItems; it takes XEmbed icons from
    # the same moment.
    if ! wait_until 20 _test_desktop_status_notifier_host_registered; then
        echo "the Xfce panel's notification area did not come up: $(tail -n 5 "$work/xfce4-panel.log")" >&2
        return 1
    fi
    sleep 0.5
}

_test_desktop_window_named() {
    xwininfo -root -tree 2>/dev/null | grep -q "$1"
}

_test_desktop_main() {
    local serve=0 work="" options=()
    while (($#)); do
        case $1 in
        --serve) serve=1 ;;
        --work)
            work=$2
            shift
            ;;
        --tray | --size)
            options+=("$1" "$2")
            shift
            ;;
        --)
            shift
            break
            ;;
        *)
            echo "test-desktop.sh: unknown option $1" >&2
            exit 2
            ;;
        esac
        shift
    done
    if ((!serve && $# == 0)); then
        echo "usage: test-desktop.sh --serve [options] | [options] -- COMMAND [ARG...]" >&2
        exit 2
    fi
    local removeWork=""
    if [[ -z $work ]]; then
        work=$(mktemp -d)
        removeWork=$work
    fi
    # shellcheck disable=SC2064 # the folder is known now
    trap "_test_desktop_leave '$removeWork'" EXIT
    trap 'exit 143' TERM
    trap 'exit 130' INT

    local status=0 reason
    test_desktop_start "$work" "${options[@]}" 2>"$work/start.log" || status=$?
    if ((!serve)); then
        cat "$work/start.log" >&2
        if ((status != 0)); then
            exit "$status"
        fi
        "$@"
        exit $?
    fi
    if ((status != 0)); then
        reason=$(tr '\n' ' ' <"$work/start.log")
        reason=${reason#SKIP: }
        if ((status == 77)); then
            echo "SKIP: $reason"
        else
            echo "FAIL: $reason"
        fi
        exit "$status"
    fi
    local name
    for name in "${TEST_DESKTOP_VARIABLES[@]}"; do
        printf '%s=%s\n' "$name" "${!name}"
    done
    echo READY
    # Until the client closes our input; in the background, so that SIGTERM is taken at once.
    cat <&0 >/dev/null &
    _TEST_DESKTOP_WAITER=$!
    wait "$_TEST_DESKTOP_WAITER"
}

_test_desktop_leave() {
    local removeWork=$1
    if [[ -n ${_TEST_DESKTOP_WAITER:-} ]]; then
        kill "$_TEST_DESKTOP_WAITER" 2>/dev/null || true
    fi
    test_desktop_stop
    if [[ -n $removeWork ]]; then
        rm -rf "$removeWork"
    fi
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    _test_desktop_main "$@"
fi
