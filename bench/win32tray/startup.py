#!/usr/bin/env python3
"""Start-up of quorvik.exe under Wine, exec to its icon in the tray, next to bare_tray.exe.

Both programs are built by the same cross build (static runtime, GUI subsystem). Each run starts
the program with "wine" in a copy of the build's booted prefix whose server stays up for the
whole measurement, on Xvfb with openbox and no XEmbed tray host, and takes the time until the
window manager takes on Wine's tray window, which shows the program's icon (from the X server's
notices of the window manager's list of windows, so that no look at the screen is waited for).
The program is then ended as a user ends it (Quorvik: a double-click on the icon brings the window
back, Alt+F4 closes it; the bare program ends on the double-click) and the tray window has gone
before the next run starts. One warm-up run each,
then the runs taking turns. Quorvik starts with a settings file that holds the connection type
and no host, so that it asks nothing and sends nothing.

Usage: bench/win32tray/startup.py BUILD-WINDOWS-DIR [RUNS]
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "support", "desktop"))

from desktop import ClientListWatch, Desktop, Failure, Processes, wait_until  # noqa: E402
from wine import WINE_BOOT, WinePrefix  # noqa: E402

TRAY_TITLE = "^Wine System Tray$"
PATIENCE = 30


class Bench:
    def __init__(self, build, work):
        self.work = work
        self.processes = Processes()
        self.desktop = Desktop(work, self.processes)
        booted = os.path.join(build, "wine-prefix")
        if not os.path.isfile(os.path.join(booted, "system.reg")):
            # A plain build, as users make it, has no prefix of the tests' own: boot one, once.
            subprocess.run([WINE_BOOT, "start", booted], check=True, timeout=180)
            subprocess.run([WINE_BOOT, "stop", booted], check=True, timeout=30)
        self.prefix = WinePrefix(booted, os.path.join(work, "prefix"))
        program = os.path.join(work, "program")
        os.makedirs(program)
        self.quorvik = os.path.join(program, "quorvik.exe")
        shutil.copy2(os.path.join(build, "src", "quorvik.exe"), self.quorvik)
        with open(os.path.join(program, "quorvik.INI"), "w") as settings:
            settings.write("[config]\r\nconnection=1\r\n")
        self.bare = os.path.join(work, "bare_tray.exe")
        shutil.copy2(os.path.join(build, "bench", "win32tray", "bare_tray.exe"), self.bare)

    def env(self):
        return self.prefix.env(self.desktop.env)

    def start(self):
        self.desktop.start(tray="openbox")
        self.windows = ClientListWatch(self.desktop, self.processes)
        # One server for every run, so that no run pays for starting it.
        subprocess.run(self.prefix.server_command("-p"), env=self.env(), check=True, timeout=30)

    def once(self, name):
        program = self.quorvik if name == "quorvik" else self.bare
        started = time.monotonic()
        process = subprocess.Popen(self.prefix.command(program), env=self.env(), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        tray, shown = self.windows.first_shown(TRAY_TITLE, started, PATIENCE)
        elapsed = shown - started
        # The window manager takes the window on before it is on the screen to be clicked.
        wait_until(PATIENCE, lambda: self.desktop.visible_windows(TRAY_TITLE), "the icon in the tray")
        self.end(name, process, tray)
        return elapsed

    def end(self, name, process, tray):
        """Ends the program as a user ends it, and waits until its tray window has gone: a double-click
        on the icon brings Quorvik's window back, which Alt+F4 closes; the bare program ends on it."""
        self.desktop.run(["xdotool", "mousemove", "--window", tray, "10", "10", "click", "--repeat", "2",
                          "--delay", "100", "1"])
        if name == "quorvik":
            window = wait_until(PATIENCE, lambda: self.desktop.visible_windows("^Quorvik$"), "the window")[0]
            self.desktop.key(window, "alt+F4")
        process.wait(timeout=PATIENCE)
        wait_until(PATIENCE, lambda: not self.desktop.visible_windows(TRAY_TITLE), "the tray window to go")

    def stop(self):
        self.prefix.stop(self.desktop.env)
        self.processes.stop_all()


def run_bench(make_bench, prefix, report):
    """Runs report(bench, work) on the bench that make_bench(work) builds in a work folder of its
    own, started and stopped around it, and gives the script's exit status."""
    work = tempfile.mkdtemp(prefix=prefix)
    bench = None
    try:
        bench = make_bench(work)
        bench.start()
        report(bench, work)
        return 0
    except Failure as failure:
        print("FAIL: %s" % failure, file=sys.stderr)
        return 1
    finally:
        if bench:
            bench.stop()
        shutil.rmtree(work, ignore_errors=True)


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 9

    def report(bench, work):
        times = {"quorvik": [], "bare_tray": []}
        for name in times:
            bench.once(name)
        for _ in range(runs):
            for name in times:
                times[name].append(bench.once(name))
        for name, values in times.items():
            print("%-9s median %.0f ms, range %.0f to %.0f ms over %d runs" % (
                name, 1000 * statistics.median(values), 1000 * min(values), 1000 * max(values), len(values)))
        print("ratio quorvik / bare_tray: %.2f" % (statistics.median(times["quorvik"])
                                                   / statistics.median(times["bare_tray"])))
        size = os.path.getsize(os.path.join(build, "src", "quorvik.exe"))
        print("quorvik.exe: %d bytes (%.1f MiB)" % (size, size / 1048576))

    return run_bench(lambda work: Bench(build, work), "quorvik-win32-startup-", report)


if __name__ == "__main__":
    sys.exit(main())
