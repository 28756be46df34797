#!/usr/bin/env python3
"""How quorvik.exe's costs grow with its settings file under Wine, next to the one-host run.

For each host count a file of that many hosts, all up to date for the address that quorvik.exe
finds here (a first run with one host never tried writes it into "lasttried"). Each run starts
quorvik.exe as startup.py does, takes the time to its icon in Wine's tray, lets it settle, and
then reads from /proc over the idle seconds the time that the process spent on a processor (all
threads: the program and Wine's own in it) and its resident memory, current and at its peak. The
rounds take the counts in turn; each figure is the median of its rounds. Wine's tray shows the
icon when Wine's explorer has drawn it, whatever the program does meanwhile, so on Windows the
start-up figure does not wait for the host lists. "Ready" does: it is the later of the icon and
the main window's first mapping, which start-up does only once it has read the file and filled
both host lists. The program minimises that window at once, so the mapping is seen in the
WM_STATE that the window manager gives it (Normal, then Iconic) rather than in its visibility.
Both are polled from exec, without a pause between looks (a look takes a few milliseconds).

Usage: bench/win32tray/scale.py BUILD-WINDOWS-DIR [ROUNDS] [IDLE-SECONDS] [HOST-COUNT...]
"""

import os
import re
import shutil
import statistics
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, here)

from startup import PATIENCE, TRAY_TITLE, Bench, run_bench  # noqa: E402
from desktop import Failure, wait_until  # noqa: E402

SETTLE = 5


def settings_path(bench):
    return os.path.join(os.path.dirname(bench.quorvik), "quorvik.INI")


def write_hosts(path, hosts, address):
    with open(path, "w", newline="") as settings:
        settings.write("[config]\r\nconnection=1\r\n")
        for i in range(hosts):
            settings.write("[host%06d.dyn.example]\r\npassword=pw%d\r\nlasttried=%s\r\n"
                           "lastupdate=Mar 5 2003 14:07\r\npointsto=%s\r\n" % (i, i, address, address))


def cpu_seconds(pid):
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/schedstat" % (pid, task)) as stat:
            total += int(stat.read().split()[0])
    return total / 1e9


def status_kb(pid, key):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def close(bench, process):
    """Ends the program as a user does: the icon brings the window back, Alt+F4 closes it."""
    tray = wait_until(PATIENCE, lambda: bench.desktop.visible_windows(TRAY_TITLE), "the icon in the tray")[0]
    bench.end("quorvik", process, tray)


def start(bench):
    # wine-run.sh execs Wine, which becomes the program: the process's figures are the program's.
    process = subprocess.Popen(bench.prefix.command(bench.quorvik), env=bench.env(), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    return process


def own_address(bench):
    path = settings_path(bench)
    with open(path, "w", newline="") as settings:
        settings.write("[config]\r\nconnection=1\r\n[probe]\r\npassword=x\r\n")
    process = start(bench)

    def tried():
        with open(path, newline="") as settings:
            found = re.search(r"lasttried=([^\r\n]*)", settings.read())
        return found.group(1) if found else None
    address = wait_until(PATIENCE, tried, "the first tick's address in the settings file")
    close(bench, process)
    return address


def window_mapped(bench):
    """Whether a window of Quorvik's title has been mapped: the window manager gives a window its
    WM_STATE when it first maps and keeps one (Iconic once minimised) while the window lives."""
    for window in bench.desktop.windows_named("^Quorvik$"):
        state = subprocess.run(["xprop", "-id", window, "WM_STATE"], env=bench.desktop.env, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, timeout=PATIENCE).stdout
        if b"window state:" in state:
            return True
    return False


def icon_and_ready(bench, started):
    """Seconds from exec to the icon in the tray, and to the later of the icon and the window."""
    deadline = started + PATIENCE
    icon = window = None
    while icon is None or window is None:
        if icon is None and bench.desktop.visible_windows(TRAY_TITLE):
            icon = time.monotonic() - started
        if window is None and window_mapped(bench):
            window = time.monotonic() - started
        if time.monotonic() > deadline:
            raise Failure("waited %.0f s in vain for the icon in the tray and the window" % PATIENCE)
    return icon, max(icon, window)


def measure(bench, idle):
    started = time.monotonic()
    process = start(bench)
    icon, ready = icon_and_ready(bench, started)
    time.sleep(SETTLE)
    before = cpu_seconds(process.pid)
    time.sleep(idle)
    figures = {"startup_ms": 1000 * icon, "ready_ms": 1000 * ready,
               "cpu_ms_per_s": 1000 * (cpu_seconds(process.pid) - before) / idle,
               "rss_kb": status_kb(process.pid, "VmRSS"), "peak_rss_kb": status_kb(process.pid, "VmHWM")}
    close(bench, process)
    return figures


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    idle = float(sys.argv[3]) if len(sys.argv) > 3 else 20
    counts = [int(c) for c in sys.argv[4:]] or [1, 10000, 100000]

    def report(bench, work):
        address = own_address(bench)
        files = {}
        for hosts in counts:
            files[hosts] = os.path.join(work, "hosts-%d.INI" % hosts)
            write_hosts(files[hosts], hosts, address)
        runs = {hosts: [] for hosts in counts}
        for _ in range(rounds):
            for hosts in counts:
                shutil.copy2(files[hosts], settings_path(bench))
                runs[hosts].append(measure(bench, idle))
                with open(settings_path(bench), "rb") as now, open(files[hosts], "rb") as then:
                    if now.read() != then.read():
                        raise Failure("the settings file changed at %d hosts: the run was not idle" % hosts)

        def median(hosts, key):
            return statistics.median(r[key] for r in runs[hosts])
        print("address %s, median of %d rounds, %.0f s idle each" % (address, rounds, idle))
        print("%9s %9s %11s %9s %14s %12s %8s" % ("hosts", "file_MB", "startup_ms", "ready_ms", "idle_ms_per_s",
                                                   "peak_rss_MB", "rss_MB"))
        for hosts in counts:
            print("%9d %9.2f %11.0f %9.0f %14.3f %12.1f %8.1f" % (
                hosts, os.path.getsize(files[hosts]) / 1e6, median(hosts, "startup_ms"), median(hosts, "ready_ms"),
                median(hosts, "cpu_ms_per_s"), median(hosts, "peak_rss_kb") / 1024, median(hosts, "rss_kb") / 1024))
        first = counts[0]
        print("\nagainst %d host(s): idle CPU ratio, resident bytes added per file byte added, peak / steady" % first)
        for hosts in counts[1:]:
            grown = (median(hosts, "rss_kb") - median(first, "rss_kb")) * 1024
            file_grown = os.path.getsize(files[hosts]) - os.path.getsize(files[first])
            print("%9d idle x%.2f   %.2f bytes per file byte (%.0f bytes a host)   peak x%.3f" % (
                hosts, median(hosts, "cpu_ms_per_s") / median(first, "cpu_ms_per_s"), grown / file_grown,
                grown / (hosts - first), median(hosts, "peak_rss_kb") / median(hosts, "rss_kb")))

    return run_bench(lambda work: Bench(build, work), "quorvik-win32-scale-", report)


if __name__ == "__main__":
    sys.exit(main())
