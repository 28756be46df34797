# Shared by run.sh and profile.sh: a private machine and desktop on which quorvik's figures are
# repeatable. Source it from bash.
#   footprint_private_desktop WORK   (inside the namespaces) names the machine quorvik-bench, makes
#                                    that name resolve to $FOOTPRINT_ADDRESS from the hosts file
#                                    only, brings up loopback, sets temporary XDG folders and no
#                                    session bus, and starts the test desktop (Xvfb with trayer)
#   footprint_quorvik WORK BUILD N   copies the build's quorvik to WORK/app, beside a settings file
#                                    of N hosts that are all up to date; prints the copy's path
# Only processes started here are stopped, by their ids (test_desktop_stop).

FOOTPRINT_ADDRESS=10.0.0.7
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../../tests/support/desktop/test-desktop.sh"

footprint_private_desktop() {
    local work=$1
    mkdir -p "$work"/{config,data,cache,runtime}
    chmod 700 "$work/runtime"
    hostname quorvik-bench
    printf '127.0.0.1 localhost\n%s quorvik-bench\n' "$FOOTPRINT_ADDRESS" >"$work/hosts"
    printf 'hosts: files\n' >"$work/nsswitch.conf"
    mount --bind "$work/hosts" /etc/hosts
    mount --bind "$work/nsswitch.conf" /etc/nsswitch.conf
    ip link set lo up
    export DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$work/config \
        XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime
    test_desktop_start "$work/x"
}

footprint_quorvik() {
    local work=$1 build=$2 hosts=$3 i
    mkdir -p "$work/app"
    # The settings file lies beside the executable: a copy of it gets a file of its own.
    cp "$build/src/quorvik" "$work/app/quorvik"
    {
        printf '[config]\r\nconnection=1\r\n'
        for ((i = 0; i < hosts; i++)); do
            printf '[host%03d.dyn.example]\r\npassword=pw%d\r\nlasttried=%s\r\nlastupdate=Mar 5 2003 14:07\r\npointsto=%s\r\n' \
                "$i" "$i" "$FOOTPRINT_ADDRESS" "$FOOTPRINT_ADDRESS"
        done
    } >"$work/app/quorvik.INI"
    echo "$work/app/quorvik"
}
