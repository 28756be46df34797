#!/usr/bin/env python3
"""Quorvik installed as Linux users expect it.

Installs the build into a fresh prefix and checks that it holds the binary, the desktop entry and
the icon in the usual sizes and nothing else; that the desktop entry passes desktop-file-validate
and names the installed binary and icon; that the PNGs are the SVG's rendering. Then it starts the
installed binary as an unprivileged user, who cannot write beside the binary, answers the first
question and sees the settings file appear in that user's configuration folder.

Usage: install_test.py --build DIR --close-window PATH
Exit status: 0 passed, 1 failed, 77 skipped.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
# The test desktop's Python side, from the tests' support library.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "desktop"))

from desktop import Desktop, Failure, Processes, Skip, wait_until  # noqa: E402

ICON_SIZES = (16, 32, 48, 64, 128, 256)
EXPECTED_FILES = sorted(
    ["bin/quorvik", "share/applications/quorvik.desktop", "share/icons/hicolor/scalable/apps/quorvik.svg",
     "share/doc/quorvik/changelog.gz", "share/doc/quorvik/copyright", "share/doc/quorvik/README.md.gz",
     "share/doc/quorvik/user-guide.md.gz", "share/man/man1/quorvik.1.gz"]
    + ["share/icons/hicolor/%dx%d/apps/quorvik.png" % (size, size) for size in ICON_SIZES])
# Libraries the program links itself, so that it needs nothing of its own beside the binary and the
# package's dependencies follow from the binary alone.
LINKED = ("libcurl", "libqt6keychain")
NOBODY = 65534


def installed_files(prefix):
    found = []
    for folder, _, files in os.walk(prefix):
        found += [os.path.relpath(os.path.join(folder, name), prefix) for name in files]
    return sorted(found)


def desktop_entry(path):
    values = {}
    with open(path) as f:
        for line in f:
            if "=" in line and not line.startswith("#"):
                key, value = line.rstrip("\n").split("=", 1)
                values[key] = value
    return values


def run(argv, **kwargs):
    return subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60, **kwargs)


class InstallTest:
    def __init__(self, args, work):
        self.args = args
        self.work = work
        self.prefix = os.path.join(work, "prefix")
        self.processes = Processes()

    def run(self):
        self.install()
        self.check_desktop_entry()
        self.check_icons()
        self.desktop = Desktop(os.path.join(self.work, "x"), self.processes)
        os.makedirs(self.desktop.work)
        self.desktop.start()
        self.installed_program_keeps_its_settings_per_user()
        self.installed_in_a_system_folder_keeps_roots_settings_in_roots_home()

    def install(self):
        result = run(["cmake", "--install", self.args.build, "--prefix", self.prefix])
        if result.returncode != 0:
            raise Failure("cmake --install failed:\n" + result.stdout.decode(errors="replace"))
        found = installed_files(self.prefix)
        if found != EXPECTED_FILES:
            raise Failure("the installation holds %s, not %s" % (found, EXPECTED_FILES))
        if os.stat(os.path.join(self.prefix, "bin/quorvik")).st_mode & 0o777 != 0o755:
            raise Failure("the installed binary is not mode 0755")
        needed = self.needed(os.path.join(self.prefix, "bin/quorvik"))
        for library in LINKED:
            if not any(n.startswith(library) for n in needed):
                raise Failure("the installed binary does not link %s: %s" % (library, needed))

    def needed(self, path):
        dynamic = run(["readelf", "--dynamic", "--wide", path]).stdout.decode(errors="replace")
        return [line.split("[", 1)[1].rstrip("]") for line in dynamic.splitlines() if "(NEEDED)" in line]

    def check_desktop_entry(self):
        path = os.path.join(self.prefix, "share/applications/quorvik.desktop")
        result = run(["desktop-file-validate", path])
        if result.returncode != 0 or result.stdout.strip():
            raise Failure("desktop-file-validate: " + result.stdout.decode(errors="replace"))
        entry = desktop_entry(path)
        # The menu starts the program by name from PATH, and finds the icon by name in the theme.
        if entry.get("Exec") != "quorvik" or entry.get("Icon") != "quorvik":
            raise Failure("the entry starts %r with icon %r" % (entry.get("Exec"), entry.get("Icon")))
        if entry.get("Type") != "Application" or entry.get("Terminal") != "false":
            raise Failure("the entry is not a graphical application: %r" % entry)

    def check_icons(self):
        icons = os.path.join(self.prefix, "share/icons/hicolor")
        svg = os.path.join(icons, "scalable/apps/quorvik.svg")
        for size in ICON_SIZES:
            png = os.path.join(icons, "%dx%d/apps/quorvik.png" % (size, size))
            shape = run(["identify", "-format", "%wx%h", png]).stdout.decode().strip()
            if shape != "%dx%d" % (size, size):
                raise Failure("the %d-pixel icon is %s" % (size, shape))
            if shutil.which("rsvg-convert"):
                # The PNGs are committed: they must not drift from the SVG they were rendered from.
                fresh = os.path.join(self.work, "fresh-%d.png" % size)
                run(["rsvg-convert", "--width", str(size), "--height", str(size), svg, "--output", fresh])
                differing = run(["compare", "-metric", "AE", "-fuzz", "10%", png, fresh, "null:"])
                count = differing.stdout.decode().strip().split()[0] if differing.stdout.strip() else "?"
                if count != "0":
                    raise Failure("the %d-pixel PNG is not the SVG's rendering (%s pixels differ); "
                                  "run data/render-icons.sh" % (size, count))

    def installed_program_keeps_its_settings_per_user(self):
        # As root every folder is writable, so the program would keep its file beside itself: an
        # unprivileged user meets the installed program as users do.
        for folder in (self.work, self.prefix):
            os.chmod(folder, 0o755)
        home = os.path.join(self.work, "home")
        runtime = os.path.join(home, "runtime")
        os.makedirs(runtime, mode=0o700)
        for folder in (home, runtime):
            os.chown(folder, NOBODY, NOBODY)
        config = os.path.join(home, ".config")
        desktop = self.desktop
        env = dict(desktop.env, HOME=home, XDG_CONFIG_HOME=config, XDG_DATA_HOME=os.path.join(home, ".local/share"),
                   XDG_RUNTIME_DIR=runtime, DBUS_SESSION_BUS_ADDRESS="disabled:", QT_QPA_PLATFORM="xcb")
        binary = os.path.join(self.prefix, "bin/quorvik")
        self.quorvik = self.processes.start(
            "quorvik", ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups", "--", binary],
            env, os.path.join(self.work, "quorvik.log"))

        box = wait_until(20, lambda: desktop.visible_windows("^Choose Connection Type"),
                         'the question "Choose Connection Type"')[0]
        desktop.key(box, "n")
        settings = os.path.join(config, "quorvik", "quorvik.INI")
        wait_until(10, lambda: os.path.exists(settings), "the settings file in the user's configuration folder")
        beside = os.path.join(self.prefix, "bin", "quorvik.INI")
        if os.path.exists(beside):
            raise Failure("a settings file appeared beside the installed binary")
        with open(settings) as f:
            text = f.read()
        if "[config]" not in text or "connection=1" not in text:
            raise Failure("the settings file holds %r" % text)
        for path, mode in ((settings, 0o600), (os.path.dirname(settings), 0o700)):
            status = os.stat(path)
            if status.st_uid != NOBODY or status.st_mode & 0o777 != mode:
                raise Failure("%s is owned by %d with mode %o" % (path, status.st_uid, status.st_mode & 0o777))

        self.close(self.quorvik)

    def installed_in_a_system_folder_keeps_roots_settings_in_roots_home(self):
        # /opt of this mount namespace alone: the machine's own stays as it is.
        result = run(["mount", "-t", "tmpfs", "-o", "mode=0755", "quorvik-test-opt", "/opt"])
        if result.returncode != 0:
            raise Skip("no tmpfs over /opt: " + result.stdout.decode(errors="replace").strip())
        prefix = "/opt/quorvik"
        result = run(["cmake", "--install", self.args.build, "--prefix", prefix])
        if result.returncode != 0:
            raise Failure("cmake --install into /opt failed:\n" + result.stdout.decode(errors="replace"))
        home = os.path.join(self.work, "root-home")
        runtime = os.path.join(home, "runtime")
        os.makedirs(runtime, mode=0o700)
        env = dict(self.desktop.env, HOME=home, XDG_RUNTIME_DIR=runtime, DBUS_SESSION_BUS_ADDRESS="disabled:",
                   QT_QPA_PLATFORM="xcb")
        for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME"):
            env.pop(name, None)
        binary = os.path.join(prefix, "bin/quorvik")
        settings = os.path.join(home, ".config", "quorvik", "quorvik.INI")
        beside = os.path.join(prefix, "bin", "quorvik.INI")
        for start in ("first", "second"):
            log = os.path.join(self.work, "quorvik.log")
            self.quorvik = self.processes.start("quorvik as root", [binary], env, log)
            if start == "first":
                box = wait_until(20, lambda: self.desktop.visible_windows("^Choose Connection Type"),
                                 'the question "Choose Connection Type"')[0]
                self.desktop.key(box, "n")
                wait_until(10, lambda: os.path.exists(settings), "the settings file in root's ~/.config/quorvik")
                self.close(self.quorvik)
            else:
                # The answer is read back from root's folder, so nothing is asked again.
                question = lambda: self.desktop.visible_windows("^Choose Connection Type")
                wait_until(20, lambda: self.main_window(self.desktop) or question(), "the second start as root")
                if question():
                    raise Failure("the second start as root asked the connection question again")
                self.close(self.quorvik)
            if os.path.exists(beside):
                raise Failure("the %s start as root left a settings file beside the installed binary" % start)
            with open(settings) as f:
                if "connection=1" not in f.read():
                    raise Failure("root's settings file does not hold the answer after the %s start" % start)
            if os.stat(settings).st_mode & 0o777 != 0o600:
                raise Failure("root's settings file is not mode 0600")

    def close(self, program):
        """Closes the program's main window, as the user does, and expects it to end well."""
        window = wait_until(10, lambda: self.main_window(self.desktop), "the main window")
        self.desktop.run([self.args.close_window, window])
        try:
            status = program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            raise Failure("the installed program did not end when its window was closed")
        if status != 0:
            raise Failure("the installed program ended with status %d" % status)
        wait_until(10, lambda: not self.main_window(self.desktop), "the main window to go")

    @staticmethod
    def main_window(desktop):
        for line in desktop.tree().splitlines():
            words = line.split()
            if len(words) > 2 and words[1] == '"Quorvik":' and '("quorvik"' in line and "253x193" in line:
                if desktop.is_top_level(words[0]):
                    return str(int(words[0], 16))
        return None

    def stop(self):
        self.processes.stop_all()

    def report_log(self):
        log = os.path.join(self.work, "quorvik.log")
        if os.path.exists(log):
            with open(log, errors="replace") as f:
                for line in f.read().splitlines()[-20:]:
                    print("quorvik: " + line)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--close-window", required=True)
    args = parser.parse_args()
    if os.geteuid() != 0:
        print("SKIP: the test runs the installed program as another user and as root, which needs root",
              flush=True)
        return 77
    work = tempfile.mkdtemp(prefix="quorvik-install-")
    test = InstallTest(args, work)
    try:
        test.run()
        print("PASS: installed into a fresh prefix and into /opt; the settings file lies in the user's folder,"
              " root's too", flush=True)
        return 0
    except Skip as reason:
        print("SKIP: %s" % reason, flush=True)
        return 77
    except Failure as failure:
        print("FAIL: %s" % failure, flush=True)
        test.report_log()
        return 1
    finally:
        test.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
