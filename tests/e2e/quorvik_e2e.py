#!/usr/bin/env python3
"""Quorvik as a person meets it, with nothing of the program faked.

The built program runs on a private X desktop with a tray host, in a mount, network and host-name
namespace of the test's own: there the machine's name resolves, through a test /etc/hosts
and the real resolver, to an address the test picks and later changes, and a scripted update
service listens on the loopback address that the program was built to call. The test answers the
first-start question, brings the window back from the tray, adds a host, watches the update
request arrive byte for byte, reads the Status page's texts and light, follows an address change
through a held, a refused and a forced update, deletes the host and closes the window.

Usage: quorvik_e2e.py --binary PATH --service-base URL --close-window PATH [--artifacts DIR]
                      [--readme-pictures DIR]
Exit status: 0 passed, 1 failed, 77 skipped (the namespace or the X server cannot be had here).
"""

import argparse
import ipaddress
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse

# Nothing written into the source tree: the helpers are imported without leaving compiled copies.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The test desktop's Python side, from the tests' support library.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "desktop"))

from desktop import Desktop, Failure, Processes, Skip, wait_until  # noqa: E402
from update_service import Reply, UpdateService, page  # noqa: E402

TEST_SECONDS = 120
INSIDE_MARK = "QUORVIK_E2E_INSIDE_NAMESPACE"
MACHINE_NAME = "quorvik-e2e"
# Documentation addresses: they exist only in the test's hosts file and never leave the namespace.
FIRST_ADDRESS = "192.0.2.10"
SECOND_ADDRESS = "198.51.100.7"
HOST = "alpha"
PASSWORD = "p&ss word"
PASSWORD_IN_QUERY = "p%26ss%20word"

# Places in the main window, from its layout (src/platform/MainWindowLayout.h): the pages'
# controls sit at their places within the page, and the page control puts the page's origin at
# PAGE within the window.
PAGE = (2, 25)
TAB = {"Status": (30, 13), "Hosts": (88, 13), "Debug": (145, 13)}
# The tabs' row at the window's top, above every page.
TAB_ROW_HEIGHT = 22


def in_page(x, y):
    return PAGE[0] + x, PAGE[1] + y


FIRST_STATUS_HOST = in_page(40, 8 + 8)
TXT_LAST_UPDATE = in_page(112 + 60, 8 + 24 + 10)
TXT_POINTS_TO = in_page(112 + 44, 8 + 72 + 10)
IMG_STATUS = in_page(208, 8 + 64)
TXT_CURRENT_IP = in_page(16 + 60, 136 + 10)
CMD_UPDATE = in_page(152 + 44, 120 + 20)
FIRST_HOST = in_page(80, 8 + 8)
CMD_ADD = in_page(168 + 37, 8 + 20)
CMD_DELETE = in_page(168 + 37, 120 + 20)
LST_DEBUG = in_page(2 + 119, 8 + 76)
HOST_LIST = (in_page(0, 8), (161, 153))

# The lamps' lit colours, as the status light and the icons draw them.
LIT = {"red": "#FF0000", "yellow": "#FFFF00", "green": "#00FF00"}


# -- the namespace --------------------------------------------------------------------------------

# No process namespace: Xvfb must see the machine's other X servers' lock files with their real
# process ids, or it would take their display. The test's processes die with it all the same, each
# by its parent-death signal.
NAMESPACE = ["unshare", "--mount", "--net", "--uts", "--fork", "--kill-child"]


def run_in_namespace(argv, script=__file__, seconds=TEST_SECONDS):
    """Runs the script (this one unless told) again inside a namespace of its own."""
    if not shutil.which("unshare"):
        return skip("unshare is not installed")
    probe = subprocess.run(NAMESPACE + ["true"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=20)
    if probe.returncode != 0:
        return skip("cannot make a private mount, network and host-name namespace here: "
                    + probe.stdout.decode(errors="replace").strip())
    env = dict(os.environ, **{INSIDE_MARK: "1"})
    command = ["timeout", "--kill-after=5", str(seconds + 10)] + NAMESPACE + [
        "--", sys.executable, os.path.abspath(script)] + argv
    status = subprocess.run(command, env=env).returncode
    if status == 124:
        print("FAIL: the test did not finish within %d s" % (seconds + 10), flush=True)
        return 1
    return status


def skip(reason):
    print("SKIP: " + reason, flush=True)
    return 77


class Network:
    """The namespace's name, resolver files and loopback, set up from inside it."""

    def __init__(self, work, service_host):
        self.hosts = os.path.join(work, "hosts")
        self._service_host = service_host
        try:
            socket.sethostname(MACHINE_NAME)
        except OSError as error:
            raise Skip("cannot set the namespace's host name: %s" % error)
        self.point_name_at(FIRST_ADDRESS)
        nsswitch = os.path.join(work, "nsswitch.conf")
        with open(nsswitch, "w") as out:
            out.write(_nsswitch_with_files_only())
        for source, target in ((self.hosts, "/etc/hosts"), (nsswitch, "/etc/nsswitch.conf")):
            result = subprocess.run(["mount", "--bind", source, target], stderr=subprocess.PIPE, timeout=10)
            if result.returncode != 0:
                raise Skip("cannot bind %s in the namespace: %s" % (target, result.stderr.decode().strip()))
        # The X server's socket folder of its own: inside the namespace the test's X server finds
        # display 0 free and would otherwise replace the socket of the machine's own display 0.
        os.makedirs("/tmp/.X11-unix", mode=0o1777, exist_ok=True)
        result = subprocess.run(
            ["mount", "-t", "tmpfs", "-o", "mode=1777,size=1m", "quorvik-e2e-x11", "/tmp/.X11-unix"],
            stderr=subprocess.PIPE, timeout=10)
        if result.returncode != 0:
            raise Skip("cannot give the X server a socket folder of its own: " + result.stderr.decode().strip())
        result = subprocess.run(["ip", "link", "set", "lo", "up"], stderr=subprocess.PIPE, timeout=10)
        if result.returncode != 0:
            raise Skip("cannot bring up the namespace's loopback: " + result.stderr.decode().strip())

    def point_name_at(self, address):
        lines = ["127.0.0.1 localhost"]
        if self._service_host:
            lines.append("127.0.0.1 " + self._service_host)
        lines.append(address + " " + MACHINE_NAME)
        # Rewritten in place: the bind mount shows this very file, so it must stay the same file.
        # Written over and then cut to length, never truncated first: a tick that read the file
        # while it stood empty would find no address and send the update with an empty one.
        rewrite_in_place(self.hosts, "\n".join(lines) + "\n")


def rewrite_in_place(path, text):
    fd = os.open(path, os.O_WRONLY | os.O_CREAT, 0o644)
    try:
        os.write(fd, text.encode())
        os.ftruncate(fd, len(text.encode()))
    finally:
        os.close(fd)


def _nsswitch_with_files_only():
    # The machine's own file with the hosts line alone changed: no lookup leaves the namespace.
    try:
        with open("/etc/nsswitch.conf") as f:
            lines = [line for line in f.read().splitlines() if not line.startswith("hosts:")]
    except OSError:
        lines = []
    return "\n".join(lines + ["hosts: files"]) + "\n"


def service_address(base):
    """(listen address, port, host name to map to loopback or None, Host header) for the base."""
    parts = urllib.parse.urlsplit(base)
    if parts.scheme != "http" or not parts.hostname:
        raise Skip("the scripted service speaks plain HTTP only; this build calls %s" % base)
    port = parts.port or 80
    try:
        address = ipaddress.ip_address(parts.hostname)
    except ValueError:
        # A name: the test's hosts file points it at loopback inside the namespace.
        return "127.0.0.1", port, parts.hostname, parts.hostname
    if address.version != 4 or not address.is_loopback:
        raise Skip("the scripted service listens on loopback only; this build calls %s" % base)
    return str(address), port, None, parts.hostname


def expected_request(host_header, address):
    return (
        "GET /cgi-bin/cgi_updateip.exe?username=" + HOST + "&password=" + PASSWORD_IN_QUERY
        + "&IPAddress=" + address + " HTTP/1.0\r\n"
        "Host: " + host_header + "\r\n"
        "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff\r\n"
        "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript\r\n"
        "Content-type: application/x-www-form-urlencoded\r\n"
        "\r\n").encode()


# -- the settings file ----------------------------------------------------------------------------

def read_settings(path):
    """{section: {key: value}} of an INI file, or {} when there is none."""
    sections = {}
    current = None
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except FileNotFoundError:
        return sections
    for line in text.splitlines():
        if line.startswith("[") and line.rstrip().endswith("]"):
            current = sections.setdefault(line.rstrip()[1:-1], {})
        elif current is not None and "=" in line:
            key, value = line.split("=", 1)
            current[key] = value
    return sections


# -- the test -------------------------------------------------------------------------------------

class ProgramOnDesktop:
    """What the end-to-end tests of the real program share, on Linux and under Wine: a copy of the
    program in a folder of the test's own, the test desktop, pictures, the settings file, and the
    window's status light."""

    status_light = IMG_STATUS
    tabs = TAB
    first_status_host = FIRST_STATUS_HOST
    current_address_field = TXT_CURRENT_IP
    # The keys that select the whole text of a field.
    select_all_keys = ("ctrl+a",)
    # What no line of the Debug page and nothing in the program's output may hold.
    secrets = (PASSWORD, PASSWORD_IN_QUERY)

    def __init__(self, args, work, artifacts, program):
        self.args = args
        self.work = work
        self.artifacts = os.path.join(args.artifacts, artifacts)
        os.makedirs(self.artifacts, exist_ok=True)
        # Only this run's pictures: a stale one would tell of a failure that did not happen.
        for name in os.listdir(self.artifacts):
            if name.endswith(".png"):
                os.remove(os.path.join(self.artifacts, name))
        self.processes = Processes()
        self.desktop = Desktop(work, self.processes)
        self.service = None
        self.quorvik = None
        self.window = None
        self.shots = 0
        self.open_tab = None  # (window, caption) of the page that open_page last opened
        self.folder = os.path.join(work, "program")
        os.makedirs(self.folder)
        # A copy of the built program in a folder of the test's own, so that its settings file,
        # which lies beside it, starts absent and stays out of the build tree.
        self.binary = os.path.join(self.folder, program)
        shutil.copy2(args.binary, self.binary)
        self.settings_path = os.path.join(self.folder, "quorvik.INI")
        self.log_path = os.path.join(work, "quorvik.log")

    def open_page(self, caption):
        # A click can be lost while the window settles (just back from the tray, on a busy
        # machine): the page counts as open once the window's face below its tabs has changed,
        # and the tab is clicked again until it has. A tab of the page already open changes
        # nothing, so the page open in this window (Status in a new one) is not clicked for again.
        if self.page_open_in_window() == caption:
            return
        before = self.colours_below_tabs()
        for _ in range(3):
            self.desktop.click(self.window, *self.tabs[caption])
            deadline = time.monotonic() + 2
            while time.monotonic() < deadline:
                if self.colours_below_tabs() != before:
                    self.open_tab = (self.window, caption)
                    time.sleep(0.3)
                    return
                time.sleep(0.1)

    def page_open_in_window(self):
        window, caption = self.open_tab or (None, None)
        return caption if window == self.window else "Status"

    def colours_below_tabs(self):
        _, _, width, height = self.desktop.geometry(self.window)
        return self.desktop.colours(self.screen_region((0, TAB_ROW_HEIGHT), (width, height - TAB_ROW_HEIGHT)))

    def answer_prompt(self, title, text):
        prompt = wait_until(10, lambda: self.desktop.visible_windows(title), "the prompt " + title)[0]
        self.desktop.type_text(prompt, text)
        self.desktop.key(prompt, "Return")
        wait_until(5, lambda: not self.desktop.exists(prompt) or not self.desktop.is_viewable(prompt),
                   "the prompt to close")

    def screen_region(self, origin, size):
        left, top, _, _ = self.desktop.geometry(self.window)
        return left + origin[0], top + origin[1], size[0], size[1]

    def colours_of_region(self, region):
        return self.desktop.colours(self.screen_region(*region))

    def _lit(self, region):
        counts = self.desktop.colours(region)
        return [name for name, colour in LIT.items() if counts.get(colour, 0) >= 4]

    def expect_light(self, colour):
        # A few pixels around the light's designed place, so that a pixel of layout does not matter.
        x, y = self.status_light
        region = self.screen_region((x - 4, y - 4), (40, 40))
        wait_until(8, lambda: self._lit(region) == [colour], "the %s status light" % colour)

    def expect_field(self, place, text, caption):
        seen = []

        def probe():
            self.desktop.click(self.window, *place)
            value = self.desktop.copied_text(self.window, *self.select_all_keys, "ctrl+c")
            seen.append(value)
            return value == text

        try:
            wait_until(8, probe, "%r in %s" % (text, caption))
        except Failure:
            raise Failure("%s shows %r, not %r" % (caption, seen[-1] if seen else None, text))

    def _settings_with(self, section, key):
        values = read_settings(self.settings_path).get(section, {})
        return values if key in values else None

    def shot(self, name, window_only=False, region=None):
        self.shots += 1
        path = os.path.join(self.artifacts, "%02d-%s.png" % (self.shots, name))
        if window_only:
            region = self.desktop.geometry(self.window)
        self.desktop.screenshot(path, region)
        return path

    def expect_no_secret_in_the_output(self):
        with open(self.log_path, errors="replace") as log:
            output = log.read()
        if any(secret in output for secret in self.secrets):
            raise Failure("Quorvik's output holds a secret of the test's host")

    def stop(self):
        self.processes.stop_all()
        if self.service:
            self.service.stop()

    def report_failure(self, message):
        print("FAIL: " + message, flush=True)
        try:
            print("screenshot: " + self.shot("failure"), flush=True)
        except Exception as error:  # the display may be what failed
            print("no screenshot: %s" % error, flush=True)
        if os.path.exists(self.log_path):
            with open(self.log_path, errors="replace") as log:
                for line in log.read().splitlines()[-30:]:
                    print("quorvik: " + line)


class EndToEnd(ProgramOnDesktop):
    def __init__(self, args, work, artifacts="e2e"):
        super().__init__(args, work, artifacts, "quorvik")
        self.data_home = os.path.join(work, "data")

    # -- steps ----------------------------------------------------------------------------------

    def run(self):
        listen, port, mapped_name, self.host_header = service_address(self.args.service_base)
        self.network = Network(self.work, mapped_name)
        self.replies = [Reply(page("1015")), Reply(page("1002"), held=True), Reply(page("1015"))]
        try:
            self.service = UpdateService(listen, port, self.replies)
        except OSError as error:
            raise Failure("the scripted service cannot listen on %s:%d: %s" % (listen, port, error))
        self.desktop.start()
        print("X server on %s with a tray host; the service on %s:%d" % (
            self.desktop.env["DISPLAY"], listen, port), flush=True)

        self.first_start_asks_the_connection_type()
        self.window_goes_to_the_tray()
        self.double_click_brings_it_back()
        self.add_host()
        self.first_update_reaches_the_service()
        self.second_start_brings_the_running_copy_forward()
        self.second_start_tells_of_a_copy_that_does_not_answer()
        self.status_page_shows_the_confirmed_address()
        self.address_change_is_held_then_refused()
        self.update_host_button_forces_the_update()
        self.one_request_per_address_change()
        self.pages_for_the_readme()
        self.delete_host()
        self.close_ends_the_program()

    def first_start_asks_the_connection_type(self):
        env = dict(self.desktop.env)
        home = os.path.join(self.work, "home")
        runtime = os.path.join(self.work, "runtime")
        for folder in (home, runtime, self.data_home, os.path.join(self.work, "config")):
            os.makedirs(folder, mode=0o700, exist_ok=True)
        env.update({
            "DBUS_SESSION_BUS_ADDRESS": "disabled:",
            "QT_QPA_PLATFORM": "xcb",
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_DATA_HOME": self.data_home,
            "XDG_CONFIG_HOME": os.path.join(self.work, "config"),
        })
        self.quorvik_env = env
        self.quorvik = self.processes.start("quorvik", [self.binary], env, self.log_path)
        box = wait_until(20, lambda: self.desktop.visible_windows("^Choose Connection Type"),
                         'the question "Choose Connection Type"')[0]
        if self.desktop.visible_windows("^Quorvik$"):
            raise Failure("the main window shows before the connection question is answered")
        self.shot("connection-question")
        # "No" is cable/DSL: the address then comes from the machine's own name.
        self.desktop.key(box, "n")
        wait_until(10, lambda: not self.desktop.exists(box) or not self.desktop.is_viewable(box),
                   "the question to close")
        settings = wait_until(5, lambda: read_settings(self.settings_path).get("config"),
                              "the answer in the settings file")
        if settings.get("connection") != "1":
            raise Failure("the answer No stored connection=%r, not 1" % settings.get("connection"))
        mode = os.stat(self.settings_path).st_mode & 0o777
        if mode & 0o077:
            raise Failure("the settings file is open to others (mode %o)" % mode)

    def window_goes_to_the_tray(self):
        self.icon = wait_until(20, lambda: self.desktop.embedded_windows_of_class("quorvik"),
                               "Quorvik's icon in the tray")[0]
        # The window shows once, then goes to the tray at its first activation.
        self.window = wait_until(10, lambda: self._main_window_id(), "the main window to be created")
        wait_until(10, lambda: not self.desktop.visible_windows("^Quorvik$"), "the window to go to the tray")
        # The icon turns green at the first tick that finds an address.
        wait_until(10, lambda: self._lit(self.desktop.geometry(self.icon)) == ["green"],
                   "the tray icon to show the green light")
        self.shot("in-the-tray")
        left, top, width, height = self.desktop.geometry(self.icon)
        self.tray_icon_region = (left + width - 56, 0, 56, 32)

    def double_click_brings_it_back(self):
        self.desktop.run(["xdotool", "mousemove", "--window", self.icon, "11", "15", "click", "--repeat", "2",
                          "--delay", "100", "1"])
        wait_until(10, lambda: self.desktop.visible_windows("^Quorvik$"), "the double-click to bring the window back")
        if self.desktop.visible_windows("^Quorvik$")[0] != self.window:
            raise Failure("a different window came back")
        left, top, width, height = self.desktop.geometry(self.window)
        screen_width, screen_height = self.desktop.screen_size()
        if (width, height) != (253, 193) or abs(2 * left + width - screen_width) > 2 \
                or abs(2 * top + height - screen_height) > 2:
            raise Failure("the window stands at %dx%d+%d+%d, not 253x193 in the middle of the screen"
                          % (width, height, left, top))
        state = self.desktop.run(["xprop", "-id", self.window, "_NET_WM_STATE"])
        if "_NET_WM_STATE_SKIP_TASKBAR" not in state:
            raise Failure("the window asks for a taskbar button: " + state.strip())
        self.expect_field(TXT_CURRENT_IP, FIRST_ADDRESS, "Current IP Address")
        self.shot("back-from-the-tray")

    def add_host(self):
        self.open_page("Hosts")
        self.empty_list_white = self.colours_of_region(HOST_LIST).get("#FFFFFF", 0)
        self.desktop.click(self.window, *CMD_ADD)
        self.answer_prompt("^Enter Hostname", HOST)
        self.answer_prompt("^Enter Password", PASSWORD)
        confirm = wait_until(10, lambda: self.desktop.visible_windows("^Please Verify"), "the Add confirmation")[0]
        self.shot("add-confirmation")
        self.desktop.key(confirm, "y")
        self.confirmed_at = time.monotonic()
        wait_until(5, lambda: self.colours_of_region(HOST_LIST).get("#FFFFFF", 0) < self.empty_list_white - 20,
                   "the host to show in the Hosts list")
        self.shot("host-added")

    def first_update_reaches_the_service(self):
        requests = self.service.wait_for_request(1, 2.0 - (time.monotonic() - self.confirmed_at))
        if not requests:
            raise Failure("no update request reached the service within 2 s of the confirmation")
        self.expect_request(requests[0], FIRST_ADDRESS)
        host = wait_until(5, lambda: self._settings_with(HOST, "pointsto"), "pointsto in the settings file")
        stored = host.get("password", "")
        if not stored or PASSWORD in stored or PASSWORD_IN_QUERY in stored:
            raise Failure("the settings file keeps the password in the clear: %r" % stored)
        for key, value in (("lasttried", FIRST_ADDRESS), ("pointsto", FIRST_ADDRESS)):
            if host.get(key) != value:
                raise Failure("%s is %r, not %r" % (key, host.get(key), value))
        if not re.fullmatch(r"\S+ \d{1,2} \d{4} \d{2}\S\d{2}", host.get("lastupdate", "")):
            raise Failure("lastupdate %r is not of the form \"mmm d yyyy hh:nn\"" % host.get("lastupdate"))
        if not os.listdir(os.path.join(self.data_home, "quorvik")):
            raise Failure("no password key was kept under XDG_DATA_HOME/quorvik")

    def second_start_brings_the_running_copy_forward(self):
        # Started again as from the menu: the running copy's window comes forward, and the new
        # start ends at once instead of becoming a second copy with a second icon.
        again = self.processes.start("quorvik again", [self.binary], self.quorvik_env,
                                     os.path.join(self.work, "quorvik-again.log"))
        try:
            status = again.wait(timeout=5)
        except subprocess.TimeoutExpired:
            raise Failure("a second start of Quorvik did not end within 5 s")
        if status != 0:
            raise Failure("a second start of Quorvik ended with status %d" % status)
        wait_until(5, lambda: self.desktop.visible_windows("^Quorvik$") == [self.window],
                   "the running copy's window to show")
        icons = self.desktop.embedded_windows_of_class("quorvik")
        if icons != [self.icon]:
            raise Failure("after a second start the tray holds %d icons of Quorvik" % len(icons))
        # A copy beside another settings file (a second portable folder) is a program of its own.
        beside = os.path.join(self.work, "beside")
        os.makedirs(beside)
        shutil.copy2(self.binary, beside)
        other = self.processes.start("quorvik beside", [os.path.join(beside, "quorvik")], self.quorvik_env,
                                     os.path.join(self.work, "quorvik-beside.log"))
        box = wait_until(20, lambda: self.desktop.visible_windows("^Choose Connection Type"),
                         "the copy beside another settings file to ask its own question")[0]
        if other.poll() is not None:
            raise Failure("the copy beside another settings file ended with status %d" % other.returncode)
        # A start while that copy's question is up is answered all the same, not told of a copy that
        # hangs.
        during = self.processes.start("quorvik during the question", [os.path.join(beside, "quorvik")],
                                      self.quorvik_env, os.path.join(self.work, "quorvik-during-question.log"))
        try:
            status = during.wait(timeout=5)
        except subprocess.TimeoutExpired:
            raise Failure("a start while the connection question is up did not end within 5 s")
        if status != 0:
            raise Failure("a start while the connection question is up ended with status %d" % status)
        other.terminate()
        other.wait(timeout=10)
        wait_until(10, lambda: not self.desktop.exists(box) or not self.desktop.is_viewable(box),
                   "the other copy's question to go")

    def second_start_tells_of_a_copy_that_does_not_answer(self):
        # A copy that hangs (stopped here) still has its connections made by the system, and one
        # whose socket is gone answers no one: either way a later start says so in a box, each time
        # it is started, and ends with a failure once the box is read.
        runtime = self.quorvik_env["XDG_RUNTIME_DIR"]
        sockets = [name for name in os.listdir(runtime) if name.endswith(".sock")]
        if len(sockets) != 1:
            raise Failure("the runtime folder holds %r, not the one socket of the running copy" % sockets)
        socket_path = os.path.join(runtime, sockets[0])
        os.kill(self.quorvik.pid, signal.SIGSTOP)
        try:
            for attempt in ("a hung copy", "a hung copy, again"):
                self.expect_box_of_a_silent_copy(attempt)
        finally:
            os.kill(self.quorvik.pid, signal.SIGCONT)
        moved = socket_path + ".moved"
        os.rename(socket_path, moved)
        try:
            self.expect_box_of_a_silent_copy("a copy without its socket")
        finally:
            os.rename(moved, socket_path)
        # Running again: the starts that gave up do not bring the window after all, and a new start
        # reaches the copy as before.
        again = self.processes.start("quorvik after the silence", [self.binary], self.quorvik_env,
                                     os.path.join(self.work, "quorvik-after-silence.log"))
        try:
            status = again.wait(timeout=5)
        except subprocess.TimeoutExpired:
            raise Failure("a start after the copy ran again did not end within 5 s")
        if status != 0:
            raise Failure("a start after the copy ran again ended with status %d" % status)
        if self.desktop.embedded_windows_of_class("quorvik") != [self.icon]:
            raise Failure("after the starts beside a silent copy the tray holds another icon of Quorvik")

    def expect_box_of_a_silent_copy(self, attempt):
        log_path = os.path.join(self.work, "quorvik-beside-silent.log")
        started = self.processes.start("quorvik beside " + attempt, [self.binary], self.quorvik_env, log_path)

        def its_box():
            return [w for w in self.desktop.visible_windows("^Quorvik$")
                    if w != self.window and self._process_of(w) == started.pid]

        box = wait_until(15, its_box, "a box of the start beside " + attempt)[0]
        if started.poll() is not None:
            raise Failure("the start beside %s ended with status %d while its box was up" % (
                attempt, started.returncode))
        self.shot("silent-copy-box")
        # The box's text is the line that the start also writes for a terminal: Qt's boxes on X
        # give no copy of their text.
        wanted = "Quorvik already runs for %s but does not answer." % self.settings_path
        with open(log_path, errors="replace") as log:
            said = log.read()
        if wanted not in said:
            raise Failure("the start beside %s says %r, not %r" % (attempt, said, wanted))
        self.desktop.key(box, "Return")
        try:
            status = started.wait(timeout=5)
        except subprocess.TimeoutExpired:
            raise Failure("the start beside %s did not end within 5 s of its box" % attempt)
        if status != 1:
            raise Failure("the start beside %s ended with status %d, not 1" % (attempt, status))

    def status_page_shows_the_confirmed_address(self):
        self.open_page("Status")
        self.desktop.click(self.window, *FIRST_STATUS_HOST)
        self.expect_light("green")
        self.expect_field(TXT_POINTS_TO, FIRST_ADDRESS, "Points To")
        self.expect_field(TXT_LAST_UPDATE, read_settings(self.settings_path)[HOST]["lastupdate"],
                          "Last Update Attempt")
        self.shot("status-green")
        self.expect_debug_lines(['Updating Host: "' + HOST + '"', "   Host points to: " + FIRST_ADDRESS])

    def address_change_is_held_then_refused(self):
        self.network.point_name_at(SECOND_ADDRESS)
        requests = self.service.wait_for_request(2, 10)
        if not requests:
            raise Failure("no update request followed the change of address")
        self.expect_request(requests[1], SECOND_ADDRESS)
        # The service holds its answer: the request is in flight.
        self.expect_light("yellow")
        self.shot("status-yellow")
        self.replies[1].release.set()
        self.expect_light("red")
        self.expect_field(TXT_POINTS_TO, FIRST_ADDRESS, "Points To")
        self.expect_field(TXT_CURRENT_IP, SECOND_ADDRESS, "Current IP Address")
        self.shot("status-red")
        self.expect_debug_lines(['Updating Host: "' + HOST + '"', "   Host points to: " + FIRST_ADDRESS,
                                 'Updating Host: "' + HOST + '"', "   Invalid Password"])

    def update_host_button_forces_the_update(self):
        self.open_page("Status")
        self.desktop.click(self.window, *CMD_UPDATE)
        requests = self.service.wait_for_request(3, 5)
        if not requests:
            raise Failure("Update Host sent no request")
        self.expect_request(requests[2], SECOND_ADDRESS)
        self.expect_light("green")
        self.expect_field(TXT_POINTS_TO, SECOND_ADDRESS, "Points To")
        if read_settings(self.settings_path)[HOST].get("pointsto") != SECOND_ADDRESS:
            raise Failure("the confirmed address did not reach the settings file")

    def one_request_per_address_change(self):
        # Two addresses and one forced update: a second copy would have sent each update again.
        time.sleep(2)
        count = len(self.service.requests())
        if count != 3:
            raise Failure("the service received %d requests, not 3" % count)

    def pages_for_the_readme(self):
        # The Status page as the user leaves it: the host confirmed at the current address, and
        # no text selected by the test's own reading of the fields.
        self.desktop.click(self.window, *FIRST_STATUS_HOST)
        self.readme_picture("status", self.shot("status-after-update-host", window_only=True))
        self.open_page("Debug")
        self.readme_picture("debug", self.shot("debug-page", window_only=True))
        self.open_page("Hosts")
        self.readme_picture("hosts", self.shot("hosts-page", window_only=True))
        self.readme_picture("tray", self.shot("tray-icon", region=self.tray_icon_region))

    def delete_host(self):
        self.open_page("Hosts")
        self.desktop.click(self.window, *FIRST_HOST)
        self.desktop.click(self.window, *CMD_DELETE)
        confirm = wait_until(10, lambda: self.desktop.visible_windows("^Please Verify"),
                             "the Delete confirmation")[0]
        self.shot("delete-confirmation")
        self.desktop.key(confirm, "y")
        wait_until(5, lambda: HOST not in read_settings(self.settings_path), "the host's section to be erased")
        wait_until(5, lambda: self.colours_of_region(HOST_LIST).get("#FFFFFF", 0) >= self.empty_list_white,
                   "the Hosts list to be empty")
        if "config" not in read_settings(self.settings_path):
            raise Failure("Delete took the connection type with it")
        self.shot("host-deleted")

    def close_ends_the_program(self):
        self.desktop.run([self.args.close_window, self.window])
        wait_until(10, lambda: not self.desktop.exists(self.icon), "the tray icon to go")
        try:
            status = self.quorvik.wait(timeout=10)
        except subprocess.TimeoutExpired:
            raise Failure("Quorvik did not end after its window was closed")
        self.shot("closed")
        if status != 0:
            raise Failure("Quorvik ended with status %d" % status)
        self.expect_no_secret_in_the_output()

    # -- what a user sees -------------------------------------------------------------------

    def _process_of(self, window):
        # None for a window that has gone meanwhile, or that names no process.
        result = subprocess.run(["xprop", "-id", window, "_NET_WM_PID"], env=self.desktop.env,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=15)
        match = re.search(rb"= (\d+)", result.stdout)
        return int(match.group(1)) if match else None

    def _main_window_id(self):
        for line in self.desktop.tree().splitlines():
            match = re.match(r'\s*(0x[0-9a-f]+) "Quorvik": \("quorvik" "quorvik"\)\s+253x193', line)
            if match and self.desktop.is_top_level(match.group(1)):
                return str(int(match.group(1), 16))  # as xdotool names windows
        return None

    def expect_debug_lines(self, expected):
        self.open_page("Debug")
        self.desktop.click(self.window, *LST_DEBUG)
        lines = []
        keys = ["Home"]
        for _ in range(len(expected) + 1):
            line = self.desktop.copied_text(self.window, *keys, "ctrl+c")
            if line is None or (lines and line == lines[-1] and keys == ["Down"]):
                break
            lines.append(line)
            keys = ["Down"]
        self.shot("debug")
        if lines != expected:
            raise Failure("the Debug page shows %r, not %r" % (lines, expected))
        for line in lines:
            if any(secret in line for secret in self.secrets) or "cgi-bin" in line:
                raise Failure("a debug line gives away the request: %r" % line)
        self.open_page("Status")

    def expect_request(self, actual, address):
        wanted = expected_request(self.host_header, address)
        if actual != wanted:
            raise Failure("the service received\n  %r\nnot\n  %r" % (actual, wanted))

    def readme_picture(self, name, source):
        if not self.args.readme_pictures:
            return
        os.makedirs(self.args.readme_pictures, exist_ok=True)
        target = os.path.join(self.args.readme_pictures, name + ".png")
        self.desktop.run(["convert", source, "-strip", "-colors", "64", target])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--service-base", required=True)
    parser.add_argument("--close-window", required=True, help="the helper that closes a window as a user does")
    parser.add_argument("--artifacts", default=os.environ.get("QUORVIK_ARTIFACTS") or tempfile.gettempdir())
    parser.add_argument("--readme-pictures", help="also write the README's pictures into this folder")
    args = parser.parse_args()
    for path in ("binary", "close_window", "artifacts", "readme_pictures"):
        if getattr(args, path):
            setattr(args, path, os.path.abspath(getattr(args, path)))

    if os.environ.get(INSIDE_MARK) != "1":
        return run_in_namespace(sys.argv[1:])

    return run_end_to_end(lambda work: EndToEnd(args, work), "quorvik-e2e-")


def run_end_to_end(make_test, prefix):
    """Runs the test that make_test(work) builds in a work folder of its own, which goes with it,
    and gives the script's exit status: a failure leaves its picture and the program's output."""
    work = tempfile.mkdtemp(prefix=prefix)
    test = None
    try:
        test = make_test(work)
        test.run()
        print("PASS: %d screenshots in %s" % (test.shots, test.artifacts), flush=True)
        return 0
    except Skip as reason:
        return skip(str(reason))
    except Failure as failure:
        test.report_failure(str(failure))
        return 1
    finally:
        if test:
            test.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
