# Helpers for desktop tests: a private X server (Xvfb) with an XEmbed tray host (trayer) in it.
# Source this file from bash, then:
#   xvfb_tray_start WORKDIR   starts both, exports DISPLAY; returns 77 when Xvfb cannot run here
#   xvfb_tray_stop            stops what xvfb_tray_start started (safe to call twice)
#   wait_until SECONDS CMD... runs CMD every 0.1 s until it succeeds or SECONDS have passed
# Every wait has a deadline, and only processes started here are stopped, by their ids.

XVFB_TRAY_PIDS=()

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

_xvfb_tray_display_ready() {
    xdpyinfo >/dev/null 2>&1
}

# The tray host owns the system-tray selection once it is ready to embed icons; its own window
# shows up on the root before that, so wait for the window and then a short settle.
_xvfb_tray_host_ready() {
    xwininfo -root -tree 2>/dev/null | grep -q '"trayer"\|"panel"'
}

xvfb_tray_start() {
    local workdir=$1
    mkdir -p "$workdir"
    if ! command -v Xvfb >/dev/null 2>&1; then
        echo "SKIP: Xvfb is not installed" >&2
        return 77
    fi
    # Xvfb picks a free display number itself and writes it to the given descriptor.
    local displayFile=$workdir/display
    : >"$displayFile"
    Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$displayFile" >"$workdir/xvfb.log" 2>&1 &
    XVFB_TRAY_PIDS+=($!)
    if ! wait_until 10 test -s "$displayFile"; then
        echo "SKIP: Xvfb cannot run here:" >&2
        cat "$workdir/xvfb.log" >&2
        xvfb_tray_stop
        return 77
    fi
    export DISPLAY=":$(tr -d '[:space:]' <"$displayFile")"
    if ! wait_until 10 _xvfb_tray_display_ready; then
        echo "SKIP: Xvfb started but $DISPLAY never answered" >&2
        xvfb_tray_stop
        return 77
    fi

    trayer --edge top --align right --widthtype pixel --width 200 --height 32 --SetDockType true \
        >"$workdir/trayer.log" 2>&1 &
    XVFB_TRAY_PIDS+=($!)
    if ! wait_until 10 _xvfb_tray_host_ready; then
        echo "the tray host did not come up on $DISPLAY" >&2
        cat "$workdir/trayer.log" >&2
        return 1
    fi
    sleep 0.5
    return 0
}

xvfb_tray_stop() {
    local pid
    # Reverse order: the tray host before its X server.
    for ((i = ${#XVFB_TRAY_PIDS[@]} - 1; i >= 0; i--)); do
        pid=${XVFB_TRAY_PIDS[i]}
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    XVFB_TRAY_PIDS=()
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
