#!/usr/bin/env python3
"""Idle cost of quorvik.exe under Wine next to bare_tray.exe, which does each second the work that
Quorvik's cycle asks for (see BareTray.cpp).

Each run starts the program as startup.py does (same desktop, prefix copy and settings file: the
connection type and no host), lets it settle, then over the measured seconds reads the scheduler's
counts of every thread of the program's process (/proc/PID/task/*/schedstat: time on a processor
and the number of times a thread was put on one, its wake-ups) and its resident memory (VmRSS at
the end). The programs take turns; the figures are medians of the runs.

Usage: bench/win32tray/idle.py BUILD-WINDOWS-DIR [RUNS] [SECONDS]
"""

import os
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from startup import PATIENCE, TRAY_TITLE, Bench, run_bench  # noqa: E402
from desktop import wait_until  # noqa: E402

SETTLE_SECONDS = 5


def scheduler_counts(pid):
    """Time on a processor (ns) and times put on one, summed over the process's threads."""
    cpu = runs = 0
    folder = "/proc/%d/task" % pid
    for task in os.listdir(folder):
        try:
            with open(os.path.join(folder, task, "schedstat")) as stat:
                fields = stat.read().split()
        except FileNotFoundError:
            continue  # a thread that ended meanwhile
        cpu += int(fields[0])
        runs += int(fields[2])
    return cpu, runs


def mapped(pid, names):
    """Which of the named files the process has mapped."""
    with open("/proc/%d/maps" % pid) as maps:
        text = maps.read().lower()
    return [name for name in names if name in text]


def resident_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


class IdleBench(Bench):
    def measure(self, name, seconds):
        program = self.quorvik if name == "quorvik" else self.bare
        process = subprocess.Popen(self.prefix.command(program), env=self.env(), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        tray = wait_until(PATIENCE, lambda: self.desktop.visible_windows(TRAY_TITLE), "the icon in the tray")[0]
        time.sleep(SETTLE_SECONDS)
        cpu0, runs0 = scheduler_counts(process.pid)
        time.sleep(seconds)
        cpu1, runs1 = scheduler_counts(process.pid)
        rss = resident_kib(process.pid)
        # Loaded at their first call (an HTTPS request, a password opened), never by an idle Quorvik.
        tls = mapped(process.pid, ("secur32.dll", "crypt32.dll", "libgnutls"))
        if name == "quorvik" and tls:
            print("quorvik has mapped %s while idle" % ", ".join(tls), flush=True)
        self.end(name, process, tray)
        return {"wake-ups a second": (runs1 - runs0) / seconds,
                "CPU ms a second": (cpu1 - cpu0) / 1e6 / seconds,
                "resident MiB": rss / 1024}


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 30

    def report(bench, work):
        results = {"quorvik": [], "bare_tray": []}
        for _ in range(runs):
            for name in results:
                results[name].append(bench.measure(name, seconds))
        for figure in results["quorvik"][0]:
            medians = {name: statistics.median(run[figure] for run in values) for name, values in results.items()}
            spread = {name: (min(run[figure] for run in values), max(run[figure] for run in values))
                      for name, values in results.items()}
            ratio = medians["quorvik"] / medians["bare_tray"] if medians["bare_tray"] else float("inf")
            print("%-18s quorvik %7.2f (%.2f to %.2f)  bare_tray %7.2f (%.2f to %.2f)  ratio %.2f" % (
                figure, medians["quorvik"], *spread["quorvik"], medians["bare_tray"], *spread["bare_tray"], ratio))
        print("%d runs of %.0f s each" % (runs, seconds))

    return run_bench(lambda work: IdleBench(build, work), "quorvik-win32-idle-", report)


if __name__ == "__main__":
    sys.exit(main())
