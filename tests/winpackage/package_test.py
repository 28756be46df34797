#!/usr/bin/env python3
"""Quorvik's Windows download and installer as a Windows user meets them, under Wine.

Makes the zip and the installer with cpack from the build tree and checks the zip's files and
that its quorvik.exe carries no debug information. Then, in a copy of the booted prefix on a
private X desktop: the installer's first page, driven by its keys, asks for whom and gives the
folder of each answer (then cancelled, it installs nothing); a silent install (Wine's user is an administrator, so for all users) puts the
program under Program Files, its Start menu entry, its "Apps & features" entry under HKLM and the
"Start Quorvik when I log on" Run value; the installed quorvik.exe, in a folder that this
administrator may write, starts, asks its first question and keeps the answer in
%APPDATA%\\Quorvik, and started again asks nothing; a silent uninstall leaves no file or registry value of the program, and the
user's settings. So do a silent install with /ALLUSERS and its uninstall. A silent per-user
install (/CURRENTUSER) without the Run value goes to %LOCALAPPDATA%\\Programs\\Quorvik under
HKCU, and its uninstall removes its entries and keeps a settings file that lies beside the
program.

Usage: package_test.py --build DIR --prefix BOOTED-PREFIX --version X.Y.Z
Exit status: 0 passed, 1 failed, 77 skipped.
"""

import argparse
import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "desktop"))

from desktop import Desktop, Failure, Processes, Skip, wait_until  # noqa: E402
from wine import WinePrefix  # noqa: E402

RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
UNINSTALL_KEY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvik"
PROGRAM_FILES = ("quorvik.exe", "README.txt", "Uninstall.exe")


class PackageTest:
    def __init__(self, args, work):
        self.args = args
        self.work = work
        self.processes = Processes()
        self.desktop = Desktop(work, self.processes)
        self.prefix = None
        self.drive_c = os.path.join(work, "prefix", "drive_c")

    # -- helpers --------------------------------------------------------------------------------

    def env(self):
        # No menu entries of the host's own for the Start menu's shortcuts.
        return self.prefix.env(dict(self.desktop.env, WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"))

    def wine(self, *argv, check=True):
        result = subprocess.run(self.prefix.command(*argv), env=self.env(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, timeout=60)
        if check and result.returncode != 0:
            raise Failure("wine %s ended with %d" % (" ".join(argv), result.returncode))
        return result

    def registry_value(self, key, name):
        """The value's data as "reg query" prints it, or None when the key or the value is absent."""
        result = self.wine("reg", "query", key, "/v", name, check=False)
        for line in result.stdout.decode(errors="replace").splitlines():
            parts = line.split(None, 2)
            if len(parts) == 3 and parts[0] == name:
                return parts[2].strip()
        return None

    def registry_key_exists(self, key):
        return self.wine("reg", "query", key, check=False).returncode == 0

    def unix(self, *parts):
        return os.path.join(self.drive_c, *parts)

    def cpack(self, generator):
        output = os.path.join(self.work, "packages")
        result = subprocess.run(["cpack", "-G", generator, "-B", output], cwd=self.args.build, timeout=120,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if result.returncode != 0:
            logs = glob.glob(os.path.join(output, "_CPack_Packages", "*", generator, "*Output.log"))
            detail = open(logs[0], errors="replace").read()[-1500:] if logs else ""
            raise Failure("cpack -G %s failed:\n%s\n%s" % (generator, result.stdout.decode(errors="replace"), detail))
        suffix = {"ZIP": "zip", "NSIS": "exe"}[generator]
        name = os.path.join(output, "quorvik-%s-win32.%s" % (self.args.version, suffix))
        if not os.path.isfile(name):
            raise Failure("cpack -G %s made no %s" % (generator, os.path.basename(name)))
        return name

    # -- steps ----------------------------------------------------------------------------------

    def run(self):
        self.zip_holds_the_stripped_program_and_readme()
        installer = self.cpack("NSIS")
        self.copy_prefix()
        self.desktop.start(tray="openbox")
        subprocess.run(self.prefix.server_command("-p"), env=self.env(), check=True, timeout=30)
        self.the_for_whom_page_chooses_the_folder(installer)
        self.install_for_all_users(installer, "/S")
        self.installed_program_starts_and_keeps_settings_in_appdata()
        self.uninstall_leaves_nothing_but_the_settings()
        # The answer forced, as the "for whom" page would give it: once more for everyone, and
        # /CURRENTUSER below.
        self.install_for_all_users(installer, "/S", "/ALLUSERS", "/NOLOGON")
        self.uninstall_leaves_nothing_but_the_settings()
        self.install_for_the_user_alone(installer)

    def zip_holds_the_stripped_program_and_readme(self):
        folder = "quorvik-%s-win32/" % self.args.version
        with zipfile.ZipFile(self.cpack("ZIP")) as archive:
            names = sorted(archive.namelist())
            expected = sorted(folder + name for name in ("README.txt", "quorvik.exe"))
            if names != expected:
                raise Failure("the zip holds %s, not %s" % (names, expected))
            program = archive.read(folder + "quorvik.exe")
            readme = archive.read(folder + "README.txt")
        if b".debug_info" in program:
            raise Failure("the zip's quorvik.exe carries debug information")
        if b"%APPDATA%\\Quorvik" not in readme or b"\r\n" not in readme:
            raise Failure("the zip's README.txt does not say where the settings go, in CRLF lines")
        print("zip: %s, quorvik.exe %d bytes" % (", ".join(names), len(program)), flush=True)

    def copy_prefix(self):
        self.prefix = WinePrefix(self.args.prefix, os.path.join(self.work, "prefix"))
        users = [name for name in os.listdir(self.unix("users")) if name != "Public"]
        if len(users) != 1:
            raise Failure("the prefix has the users %s" % users)
        self.profile = ("users", users[0])

    def the_for_whom_page_chooses_the_folder(self, installer):
        setup = self.processes.start("installer", self.prefix.command(installer), self.env(),
                                     os.path.join(self.work, "installer.log"))
        window = wait_until(60, lambda: self.desktop.visible_windows("^Quorvik Setup$"), "the installer's window")[0]
        # The first page asks for whom; an administrator is offered everyone first. Next goes on to
        # the folder, whose field has the focus.
        self.desktop.key(window, "Return")
        everyone = "C:\\Program Files\\Quorvik"
        wait_until(10, lambda: self.desktop.copied_text(window, "ctrl+c") == everyone, "the folder " + everyone)
        # Back, "Install just for &me", Next.
        self.desktop.key(window, "alt+b")
        self.desktop.key(window, "alt+m", "Return")
        me = "C:\\" + "\\".join(self.profile + ("AppData", "Local", "Programs", "Quorvik"))
        wait_until(10, lambda: self.desktop.copied_text(window, "ctrl+c") == me, "the folder " + me)
        self.desktop.key(window, "Escape")
        try:
            setup.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("the installer did not end when cancelled")
        self.expect_gone(self.unix("Program Files", "Quorvik"))
        self.expect_gone(self.unix(*self.profile, "AppData", "Local", "Programs", "Quorvik"))
        print("the for-whom page: everyone under Program Files, just me under %LOCALAPPDATA%\\Programs", flush=True)

    def install_for_all_users(self, installer, *switches):
        self.wine(installer, *switches)
        folder = self.unix("Program Files", "Quorvik")
        self.expect_files(folder, PROGRAM_FILES)
        self.expect_exists(self.unix("ProgramData", "Microsoft", "Windows", "Start Menu", "Programs", "Quorvik.lnk"))
        uninstall = self.registry_value("HKLM\\" + UNINSTALL_KEY, "UninstallString")
        if uninstall != '"C:\\Program Files\\Quorvik\\Uninstall.exe"':
            raise Failure("the machine's uninstall entry says %r" % uninstall)
        if self.registry_value("HKLM\\" + UNINSTALL_KEY, "DisplayVersion") != self.args.version:
            raise Failure("the uninstall entry does not name version %s" % self.args.version)
        if self.registry_key_exists("HKCU\\" + UNINSTALL_KEY):
            raise Failure("an install for all users wrote the user's uninstall entry")
        self.expect_gone(self.unix(*self.profile, "AppData", "Local", "Programs", "Quorvik"))
        run = self.registry_value(RUN_KEY, "Quorvik")
        logon = "/NOLOGON" not in switches
        if run != ('"C:\\Program Files\\Quorvik\\quorvik.exe"' if logon else None):
            raise Failure("the Run value is %r" % run)
        print("all users (%s): installed under Program Files, HKLM entry%s" % (" ".join(switches),
              ", Run value" if logon else ""), flush=True)

    def installed_program_starts_and_keeps_settings_in_appdata(self):
        folder = self.unix("Program Files", "Quorvik")
        # Wine's user is an administrator who may write there, as an elevated one may on Windows:
        # the settings go to the user's %APPDATA% all the same, since Program Files is no user's.
        program = self.processes.start("quorvik", self.prefix.command("C:\\Program Files\\Quorvik\\quorvik.exe"),
                                       self.env(),
                                       os.path.join(self.work, "quorvik.log"))
        box = wait_until(60, lambda: self.desktop.visible_windows("^Choose Connection Type"),
                         'the question "Choose Connection Type"')[0]
        self.desktop.key(box, "n")
        settings = self.unix(*self.profile, "AppData", "Roaming", "Quorvik", "quorvik.INI")
        wait_until(20, lambda: os.path.isfile(settings) and b"connection=1" in open(settings, "rb").read(),
                   "the answer in %APPDATA%\\Quorvik\\quorvik.INI")
        self.expect_files(folder, PROGRAM_FILES)
        program.terminate()
        program.wait(timeout=20)
        wait_until(30, lambda: not self.desktop.visible_windows("^Wine System Tray$"), "the program's icon to go")
        # Started again, it reads the answer back from there and asks nothing.
        program = self.start_installed("C:\\Program Files\\Quorvik\\quorvik.exe")
        # The question would follow the icon within moments.
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            if self.desktop.visible_windows("^Choose Connection Type"):
                raise Failure("the second start asked the connection question again")
            time.sleep(0.2)
        self.expect_files(folder, PROGRAM_FILES)
        program.terminate()
        program.wait(timeout=20)
        self.settings = settings
        print("the installed program keeps its settings in %APPDATA%\\Quorvik, and reads them from there again",
              flush=True)

    def uninstall_leaves_nothing_but_the_settings(self):
        folder = self.unix("Program Files", "Quorvik")
        # The uninstaller runs from a copy of itself, so that it can remove its own file.
        self.wine("C:\\Program Files\\Quorvik\\Uninstall.exe", "/S")
        wait_until(30, lambda: not os.path.exists(folder), "the uninstall to remove the program's folder")
        self.expect_gone(self.unix("ProgramData", "Microsoft", "Windows", "Start Menu", "Programs", "Quorvik.lnk"))
        if self.registry_key_exists("HKLM\\" + UNINSTALL_KEY):
            raise Failure("the uninstall left the machine's uninstall entry")
        if self.registry_value(RUN_KEY, "Quorvik") is not None:
            raise Failure("the uninstall left the Run value")
        self.expect_exists(self.settings)
        if self.registry_key_exists("HKCU\\" + UNINSTALL_KEY):
            raise Failure("the uninstall left a user's uninstall entry")
        print("all users: uninstalled, settings kept", flush=True)

    def install_for_the_user_alone(self, installer):
        self.wine(installer, "/S", "/CURRENTUSER", "/NOLOGON")
        folder = self.unix(*self.profile, "AppData", "Local", "Programs", "Quorvik")
        self.expect_files(folder, PROGRAM_FILES)
        self.expect_exists(self.unix(*self.profile, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu",
                                     "Programs", "Quorvik.lnk"))
        if self.registry_key_exists("HKLM\\" + UNINSTALL_KEY):
            raise Failure("a per-user install wrote the machine's uninstall entry")
        uninstall = self.registry_value("HKCU\\" + UNINSTALL_KEY, "QuietUninstallString")
        if not uninstall or not uninstall.endswith("Uninstall.exe\" /S"):
            raise Failure("the user's uninstall entry says %r" % uninstall)
        if self.registry_value(RUN_KEY, "Quorvik") is not None:
            raise Failure("/NOLOGON still wrote the Run value")
        # The folder is the user's own, so the settings file lies beside the program.
        with open(os.path.join(folder, "quorvik.INI"), "wb") as settings:
            settings.write(b"[config]\r\nconnection=1\r\n")
        windows_program = "C:\\" + "\\".join(self.profile + ("AppData", "Local", "Programs", "Quorvik", "quorvik.exe"))
        program = self.start_installed(windows_program)
        # An install over the running copy (an upgrade) first ends it, then replaces its file.
        self.wine(installer, "/S", "/CURRENTUSER", "/NOLOGON")
        self.expect_ended(program, "the install over it")
        self.expect_files(folder, PROGRAM_FILES + ("quorvik.INI",))
        program = self.start_installed(windows_program)
        uninstaller = uninstall[1:uninstall.index('"', 1)]
        # A copy that does not end (here: stopped) stops a silent uninstall before it changes
        # anything. "_?=" runs the uninstaller in place, so that its exit status is the run's.
        os.kill(program.pid, signal.SIGSTOP)
        try:
            refused = self.wine(uninstaller, "/S", "_?=" + windows_program.rsplit("\\", 1)[0], check=False)
        finally:
            os.kill(program.pid, signal.SIGCONT)
        if refused.returncode != 2:
            raise Failure("the uninstall beside a copy that does not end ended with %d" % refused.returncode)
        self.expect_files(folder, PROGRAM_FILES + ("quorvik.INI",))
        if not self.registry_key_exists("HKCU\\" + UNINSTALL_KEY):
            raise Failure("the refused uninstall removed the user's uninstall entry")
        self.wine(uninstaller, "/S")
        self.expect_ended(program, "the uninstall")
        wait_until(30, lambda: not os.path.exists(os.path.join(folder, "quorvik.exe")), "the per-user uninstall")
        self.expect_files(folder, ("quorvik.INI",))
        if self.registry_key_exists("HKCU\\" + UNINSTALL_KEY):
            raise Failure("the uninstall left the user's uninstall entry")
        self.expect_gone(self.unix(*self.profile, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu",
                                   "Programs", "Quorvik.lnk"))
        print("one user: installed under %LOCALAPPDATA%\\Programs, no Run value; installed again and uninstalled"
              " while it ran, each ending it first, the uninstall refused beside a copy that does not end;"
              " settings kept", flush=True)

    def start_installed(self, windows_path):
        """The installed program, started by its Windows path as the Start menu starts it, once its icon
        is in the tray."""
        program = self.processes.start("installed quorvik", self.prefix.command(windows_path), self.env(),
                                       os.path.join(self.work, "installed-quorvik.log"))
        wait_until(60, lambda: self.desktop.visible_windows("^Wine System Tray$"), "the installed program's icon")
        return program

    def expect_ended(self, program, what):
        try:
            program.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("the running copy still runs after %s" % what)
        wait_until(30, lambda: not self.desktop.visible_windows("^Wine System Tray$"), "its icon to go")

    # -- checks ---------------------------------------------------------------------------------

    def expect_files(self, folder, names):
        found = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
        if found != sorted(names):
            raise Failure("%s holds %s, not %s" % (folder, found, sorted(names)))

    def expect_exists(self, path):
        if not os.path.exists(path):
            raise Failure("%s is missing" % path)

    def expect_gone(self, path):
        if os.path.exists(path):
            raise Failure("%s is still there" % path)

    def stop(self):
        if self.prefix:
            self.prefix.stop(self.desktop.env)
        self.processes.stop_all()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    for tool in ("cpack", "makensis", "wine"):
        if not shutil.which(tool):
            print("SKIP: %s is not installed" % tool)
            return 77
    work = tempfile.mkdtemp(prefix="quorvik-package-")
    test = PackageTest(args, work)
    try:
        test.run()
        print("PASS")
        return 0
    except Skip as skip:
        print("SKIP: %s" % skip)
        return 77
    except Failure as failure:
        print("FAIL: %s" % failure)
        for log in glob.glob(os.path.join(work, "*.log")):
            print("--- %s" % log)
            print(open(log, errors="replace").read()[-2000:])
        return 1
    finally:
        test.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
