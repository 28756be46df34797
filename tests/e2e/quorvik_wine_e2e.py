#!/usr/bin/env python3
"""The Windows build as a person meets it: quorvik.exe under Wine, with nothing of the program faked.

The same namespace, resolver files and scripted update service as the Linux desktop test
(quorvik_e2e.py), on a private X desktop with a window manager (openbox) and no XEmbed tray host,
so that Wine shows the notification icons in its own "Wine System Tray" window, in a copy of the
Windows build's booted Wine prefix. The test answers the first-start question with No (the new
settings file has CRLF line ends), brings the window back from the tray with a double-click (in
front and active), adds a host, watches the update request arrive byte for byte, sees "pointsto"
stored from the reply "1015", starts the program again (the running copy's window comes forward;
one icon, and a copy beside another settings file runs on its own), changes the hosts file that
the machine's name resolves through (one request per change, and how soon it arrives), takes the
three pages' pictures, deletes the host, starts a copy beside a settings file that Notepad saved as
"Unicode" (it asks nothing, updates its host twice and keeps the file in UTF-16 LE) and closes the
window.

Usage: quorvik_wine_e2e.py --binary quorvik.exe --prefix BOOTED-PREFIX --service-base URL [--artifacts DIR]
Exit status: 0 passed, 1 failed, 77 skipped (the namespace, the X server or Wine cannot be had here).
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import program_on_desktop as shared  # noqa: E402
from desktop import Failure, wait_until  # noqa: E402
from update_service import Reply, UpdateService, page  # noqa: E402
from wine import WinePrefix  # noqa: E402

TEST_SECONDS = 150
# Address changes made through the hosts file; the request of each is timed from the change.
ADDRESS_CHANGES = 10
TRAY_TITLE = "^Wine System Tray$"
HOST = shared.HOST

# Places in the main window, from its layout (src/platform/MainWindowLayout.h): the controls sit
# at their places within the page, and the tab control puts the page's origin at PAGE within the
# window's client area.
PAGE = (4, 24)
TAB = {"Status": (28, 10), "Hosts": (80, 10), "Debug": (130, 10)}


def in_page(x, y):
    return PAGE[0] + x, PAGE[1] + y


FIRST_STATUS_HOST = in_page(40, 8 + 8)
TXT_CURRENT_IP = in_page(16 + 60, 136 + 10)
IMG_STATUS = in_page(208, 8 + 64)
FIRST_HOST = in_page(80, 8 + 8)
CMD_ADD = in_page(168 + 37, 8 + 20)
CMD_DELETE = in_page(168 + 37, 120 + 20)
HOST_LIST = (in_page(2, 10), (157, 149))


class WineEndToEnd(shared.ProgramOnDesktop):
    tabs = TAB
    status_light = IMG_STATUS
    first_status_host = FIRST_STATUS_HOST
    current_address_field = TXT_CURRENT_IP
    host_list = HOST_LIST
    first_host = FIRST_HOST
    add_button = CMD_ADD
    delete_button = CMD_DELETE
    # A Win32 edit control takes no Ctrl+A.
    select_all_keys = ("Home", "shift+End")

    def __init__(self, args, work, artifacts="wine-e2e"):
        super().__init__(args, work, artifacts, "quorvik.exe")
        self.prefix = None

    def run(self):
        listen, port, mapped_name, self.host_header = shared.service_address(self.args.service_base)
        self.network = shared.Network(self.work, mapped_name)
        self.service = UpdateService(listen, port, [Reply(page("1015"))])
        self.bring_up_wine()
        print("X server on %s with openbox; the service on %s:%d" % (self.desktop.env["DISPLAY"], listen, port),
              flush=True)
        self.first_start_asks_the_connection_type()
        self.window_goes_to_the_tray()
        self.double_click_brings_it_back()
        self.add_host()
        # Wine's window messages take their time on a loaded machine.
        self.first_update_reaches_the_service(8)
        self.second_start_brings_the_running_copy_forward()
        self.hosts_file_changes_are_seen_at_once()
        self.pictures_of_the_pages()
        self.delete_host()
        self.a_copy_beside_a_unicode_file_keeps_it_unicode()
        self.close_ends_the_program()

    def bring_up_wine(self):
        """The desktop with openbox and Wine's own tray window, and a copy of the booted prefix
        whose resolver reads the test's hosts file."""
        self.desktop.start(tray="openbox")
        self.prefix = WinePrefix(self.args.prefix, os.path.join(self.work, "prefix"))
        self.resolve_through_the_prefixs_hosts_file()

    def start_program(self):
        self.quorvik = self.processes.start("quorvik", self.prefix.command(self.binary),
                                            self.prefix.env(self.desktop.env), self.log_path)

    def resolve_through_the_prefixs_hosts_file(self):
        # On Windows the resolver reads the hosts file in drivers\etc, the one the program watches;
        # under Wine it reads /etc/hosts. The prefix's file stands over /etc/hosts, and the test
        # writes it through the prefix's folder, so that the two are one file as on Windows.
        etc = os.path.join(self.prefix.path, "drive_c", "windows", "system32", "drivers", "etc")
        os.makedirs(etc, exist_ok=True)
        hosts = os.path.join(etc, "hosts")
        if os.path.lexists(hosts):
            os.remove(hosts)  # a hard link into the booted prefix: never written through
        shutil.copyfile(self.network.hosts, hosts)
        result = subprocess.run(["mount", "--bind", hosts, "/etc/hosts"], stderr=subprocess.PIPE, timeout=10)
        if result.returncode != 0:
            raise Failure("cannot bind the prefix's hosts file: " + result.stderr.decode().strip())
        self.network.hosts = hosts

    # -- steps ----------------------------------------------------------------------------------

    def first_start_asks_the_connection_type(self):
        self.start_program()
        box = wait_until(60, lambda: self.desktop.visible_windows("^Choose Connection Type"),
                         'the question "Choose Connection Type"')[0]
        if self.desktop.visible_windows("^Quorvik$"):
            raise Failure("the main window shows before the connection question is answered")
        self.shot("connection-question")
        # "No" is cable/DSL: the address then comes from the machine's own name.
        self.answer_box(box, "n")
        settings = wait_until(10, lambda: shared.read_settings(self.settings_path).get("config"),
                              "the answer in the settings file")
        if settings.get("connection") != "1":
            raise Failure("the answer No stored connection=%r, not 1" % settings.get("connection"))
        with open(self.settings_path, "rb") as new_file:
            written = new_file.read()
        if written != b"[config]\r\nconnection=1\r\n":
            raise Failure("the new settings file holds %r, not CRLF lines" % written)

    def window_goes_to_the_tray(self):
        self.tray = wait_until(20, lambda: self.desktop.visible_windows(TRAY_TITLE), "Wine's tray window")[0]
        self.window = wait_until(20, lambda: self._main_window(), "the main window to be created")
        wait_until(20, lambda: not self.desktop.is_viewable(self.window), "the window to go to the tray")
        wait_until(10, lambda: self._lit(self.desktop.geometry(self.tray)) == ["green"],
                   "the tray icon to show the green light")
        self.shot("in-the-tray")

    def double_click_brings_it_back(self):
        # Wine's tray window lays its icons out from the top left corner.
        self.desktop.run(["xdotool", "mousemove", "--window", self.tray, "10", "10", "click", "--repeat", "2",
                          "--delay", "100", "1"])
        wait_until(10, lambda: self.desktop.is_viewable(self.window), "the double-click to bring the window back")
        self.expect_active("the double-click")
        left, top, width, height = self.desktop.geometry(self.window)
        if (width, height) != (253, 193):
            raise Failure("the window's client area is %dx%d, not 253x193" % (width, height))
        # Owned by the application's hidden window, it asks for no taskbar button.
        state = self.desktop.run(["xprop", "-id", self.window, "_NET_WM_STATE"])
        if "_NET_WM_STATE_SKIP_TASKBAR" not in state:
            raise Failure("the window asks for a taskbar button: " + state.strip())
        self.shot("back-from-the-tray")

    def second_start_brings_the_running_copy_forward(self):
        # Out of sight first, as the window is most of the time, then started again as from the
        # Start menu: the running copy's window comes back, in front and active, and the new start
        # ends at once instead of becoming a second copy with a second icon.
        tray_size = self.desktop.geometry(self.tray)[2:]
        self.desktop.run(["xdotool", "windowminimize", "--sync", self.window])
        wait_until(10, lambda: not self.desktop.is_viewable(self.window), "the window to go to the tray")
        again = self.processes.start("quorvik again", self.prefix.command(self.binary), self.prefix.env(self.desktop.env),
                                     os.path.join(self.work, "quorvik-again.log"))
        try:
            status = again.wait(timeout=10)
        except subprocess.TimeoutExpired:
            raise Failure("a second start of Quorvik did not end within 10 s")
        if status != 0:
            raise Failure("a second start of Quorvik ended with status %d" % status)
        wait_until(5, lambda: self.desktop.is_viewable(self.window), "the running copy's window to show")
        self.expect_active("the second start")
        if self.desktop.geometry(self.tray)[2:] != tray_size:
            raise Failure("Wine's tray window changed its size from %s to %s: a second icon" %
                          (tray_size, self.desktop.geometry(self.tray)[2:]))
        # A copy beside another settings file (a second portable folder) is a program of its own.
        beside = os.path.join(self.work, "beside")
        os.makedirs(beside)
        shutil.copy2(self.binary, beside)
        other = self.processes.start("quorvik beside", self.prefix.command(os.path.join(beside, "quorvik.exe")),
                                     self.prefix.env(self.desktop.env), os.path.join(self.work, "quorvik-beside.log"))
        box = wait_until(30, lambda: self.desktop.visible_windows("^Choose Connection Type"),
                         "the copy beside another settings file to ask its own question")[0]
        if other.poll() is not None:
            raise Failure("the copy beside another settings file ended with status %d" % other.returncode)
        self.answer_box(box, "n")
        wait_until(10, lambda: shared.read_settings(os.path.join(beside, "quorvik.INI")).get("config"),
                   "the other copy's answer in its own settings file")
        # Its window goes to the tray at its first activation, as the first copy's did; the test
        # ends it as a service manager would, without taking its window back.
        other.terminate()
        try:
            other.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise Failure("the copy beside another settings file did not end on TERM")

    def hosts_file_changes_are_seen_at_once(self):
        # The host's address moves through the hosts file, back and forth between two addresses:
        # each change is one request for the new address. How soon it comes is printed, not judged:
        # a change that Wine did not report would still come with the next one-second tick.
        addresses = [shared.SECOND_ADDRESS, shared.FIRST_ADDRESS] * (ADDRESS_CHANGES // 2)
        latencies = []
        for number, address in enumerate(addresses, start=1):
            before = len(self.service.requests())
            # Out of step with the one-second tick, so that a tick alone would take half a second
            # on average.
            time.sleep(1.0 + 0.137 * number % 1.0)
            changed = time.monotonic()
            self.network.point_name_at(address)
            requests = self.service.wait_for_request(before + 1, 5)
            if not requests:
                raise Failure("no update request within 5 s of change %d (to %s)" % (number, address))
            latencies.append((self.service.arrivals()[before][0] - changed) * 1000)
            try:
                self.expect_request(requests[-1], address)
            except Failure as failure:
                raise Failure("change %d: %s" % (number, failure))
            wait_until(5, lambda: (self._settings_with(HOST, "pointsto") or {}).get("pointsto") == address,
                       "pointsto to follow change %d" % number)
        time.sleep(2)
        if len(self.service.requests()) != 1 + len(addresses):
            raise Failure("%d requests for %d address changes and the first update" %
                          (len(self.service.requests()), len(addresses)))
        print("change to request: median %.0f ms, slowest %.0f ms over %d hosts-file changes (%s)" % (
            statistics.median(latencies), max(latencies), len(latencies),
            ", ".join("%.0f" % latency for latency in latencies)), flush=True)

    def expect_active(self, after):
        """The main window active (its title bar lit) with the keyboard focus in it."""
        wait_until(5, lambda: self.desktop.active_window() == self.window,
                   "the window to be active after " + after + " (active: %s)" % self.desktop.active_window())
        focused = self.desktop.focused_window()
        if focused != self.window:
            raise Failure("after %s the keyboard focus is in window %s, not in Quorvik's %s" %
                          (after, focused, self.window))

    def pictures_of_the_pages(self):
        self.open_page("Status")
        self.desktop.click(self.window, *FIRST_STATUS_HOST)
        self.expect_light("green")
        self.shot("status-page", window_only=True)
        self.open_page("Hosts")
        self.shot("hosts-page", window_only=True)
        self.open_page("Debug")
        self.shot("debug-page", window_only=True)

    def a_copy_beside_a_unicode_file_keeps_it_unicode(self):
        # As Notepad saves "Unicode": UTF-16 LE after its mark, with letters of the Western code
        # page, in which the program holds the host's name and sends it.
        beside = os.path.join(self.work, "unicode")
        os.makedirs(beside)
        shutil.copy2(self.binary, beside)
        path = os.path.join(beside, "quorvik.INI")
        text = "; Gr\u00fc\u00dfe\r\n[config]\r\nconnection=1\r\n[caf\u00e9.example]\r\npassword=pw\r\n"
        with open(path, "wb") as f:
            f.write(b"\xff\xfe" + text.encode("utf-16-le"))
        before = len(self.service.requests())
        other = self.processes.start("quorvik unicode", self.prefix.command(os.path.join(beside, "quorvik.exe")),
                                     self.prefix.env(self.desktop.env), os.path.join(self.work, "quorvik-unicode.log"))
        # Twice: the second update writes into the file that the first one wrote.
        for number, address in enumerate([shared.FIRST_ADDRESS, shared.SECOND_ADDRESS], start=1):
            if number == 2:
                self.network.point_name_at(address)
            requests = self.service.wait_for_request(before + number, 30)
            if not requests:
                raise Failure("the copy beside a Unicode file sent no update %d" % number)
            if b"?username=caf%E9.example&password=pw&IPAddress=" + address.encode() + b" " not in requests[-1]:
                raise Failure("the copy beside a Unicode file sent %r" % requests[-1])
            wait_until(5, lambda: "pointsto=" + address + "\r\n" in self._unicode_text(path),
                       "pointsto %s in the Unicode file" % address)
            lines = self._unicode_text(path).split("\r\n")
            expected = text.split("\r\n")[:-1] + ["lasttried=" + address, "lastupdate=", "pointsto=" + address, ""]
            lines[-3] = lines[-3][:len("lastupdate=")]
            if lines != expected:
                raise Failure("after update %d the Unicode file holds %r" % (number, lines))
        if self.desktop.visible_windows("^Choose Connection Type"):
            raise Failure("the copy beside a Unicode file asked for the connection type it holds")
        other.terminate()
        try:
            other.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise Failure("the copy beside a Unicode file did not end on TERM")

    @staticmethod
    def _unicode_text(path):
        with open(path, "rb") as f:
            data = f.read()
        if not data.startswith(b"\xff\xfe"):
            raise Failure("the Unicode file lost its byte order mark: %r" % data[:16])
        return data[2:].decode("utf-16-le")

    def close_ends_the_program(self):
        # Alt+F4, which the window manager turns into its close request.
        self.desktop.key(self.window, "alt+F4")
        try:
            status = self.quorvik.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise Failure("Quorvik did not end after its window was closed")
        if status != 0:
            raise Failure("Quorvik ended with status %d" % status)
        wait_until(10, lambda: not self.desktop.visible_windows(TRAY_TITLE), "the tray icon to go")
        self.shot("closed")
        self.expect_no_secret_in_the_output()

    # -- what a user sees -------------------------------------------------------------------

    def _main_window(self):
        # The one of the designed size: the application's own window bears the title too.
        for window in self.desktop.windows_named("^Quorvik$"):
            if self.desktop.is_top_level(window) and self.desktop.geometry(window)[2:] == (253, 193):
                return window
        return None

    def stop(self):
        if self.prefix:
            self.prefix.stop(self.desktop.env)
        super().stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--prefix", required=True, help="the Windows build's booted Wine prefix")
    parser.add_argument("--service-base", required=True)
    parser.add_argument("--artifacts", default=os.environ.get("QUORVIK_ARTIFACTS") or tempfile.gettempdir())
    args = parser.parse_args()
    for path in ("binary", "prefix", "artifacts"):
        setattr(args, path, os.path.abspath(getattr(args, path)))

    if os.environ.get(shared.INSIDE_MARK) != "1":
        if not shutil.which("wine"):
            return shared.skip("Wine is not installed")
        return shared.run_in_namespace(sys.argv[1:], script=__file__, seconds=TEST_SECONDS)

    return shared.run_end_to_end(lambda work: WineEndToEnd(args, work), "quorvik-wine-e2e-")


if __name__ == "__main__":
    sys.exit(main())
