"""Wine for the Python tests and benchmarks of the Windows build, through the project's own scripts
(scripts/wine-boot.sh, scripts/wine-run.sh), which hold its one environment and the one way of
copying a booted prefix.
"""

import os
import subprocess

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts")
WINE_BOOT = os.path.join(SCRIPTS, "wine-boot.sh")
WINE_RUN = os.path.join(SCRIPTS, "wine-run.sh")
COPY_SECONDS = 60
STOP_SECONDS = 20


class WinePrefix:
    """A private copy of a booted prefix, so that its Wine desktop and tray live and die with the
    test; stop() ends this copy's server and what it serves, nothing else."""

    def __init__(self, booted, path):
        self.path = path
        subprocess.run([WINE_BOOT, "copy", booted, path], check=True, timeout=COPY_SECONDS)

    def env(self, base):
        return dict(base, WINEPREFIX=self.path)

    def command(self, program, *arguments):
        """The command line that runs a Windows program in this prefix (with env())."""
        return [WINE_RUN, program, *arguments]

    def server_command(self, *arguments):
        return [WINE_RUN, "--server", *arguments]

    def stop(self, base):
        if os.path.isdir(self.path):
            subprocess.run([WINE_BOOT, "stop", self.path], env=dict(base), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=STOP_SECONDS)
