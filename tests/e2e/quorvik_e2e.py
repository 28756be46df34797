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
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# Nothing written into the source tree: the helpers are imported without leaving compiled copies.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The test desktop's Python side, from the tests' support library.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "desktop"))

from desktop import Failure, wait_until  # noqa: E402
from program_on_desktop import (FIRST_ADDRESS, HOST, INSIDE_MARK, SECOND_ADDRESS, Network,  # noqa: E402
                                ProgramOnDesktop, read_settings, run_end_to_end, run_in_namespace,
                                service_address)
from update_service import Reply, UpdateService, page  # noqa: E402

# Places in the main window, from its layout (src/platform/MainWindowLayout.h): the pages'
# controls sit at their places within the page, and the page control puts the page's origin at
# PAGE within the window.
PAGE = (2, 25)
TAB = {"Status": (30, 13), "Hosts": (88, 13), "Debug": (145, 13)}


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


class EndToEnd(ProgramOnDesktop):
    tabs = TAB
    status_light = IMG_STATUS
    first_status_host = FIRST_STATUS_HOST
    current_address_field = TXT_CURRENT_IP
    host_list = HOST_LIST
    first_host = FIRST_HOST
    add_button = CMD_ADD
    delete_button = CMD_DELETE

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

    def start_program(self):
        """The program as the test desktop's session starts it: on X, with a home, runtime, data and
        configuration folder of the test's own and no session bus."""
        env = dict(self.desktop.env)
        home = os.path.join(self.work, "home")
        runtime = os.path.join(self.work, "runtime")
        for folder in (home, runtime, self.data_home, os.path.join(self.work, "config")):
            os.makedirs(folder, mode=0o700, exist_ok=True)
        env.update({
            "DBUS_SESSION_BUS_ADDRESS": self.session_bus(),
            "QT_QPA_PLATFORM": "xcb",
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_DATA_HOME": self.data_home,
            "XDG_CONFIG_HOME": os.path.join(self.work, "config"),
        })
        self.quorvik_env = env
        self.quorvik = self.processes.start("quorvik", [self.binary], env, self.log_path)

    def session_bus(self):
        """The session bus that the program is given: none, unless a test brings one of its own."""
        return "disabled:"

    def first_start_asks_the_connection_type(self):
        self.start_program()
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

    def first_update_reaches_the_service(self):
        super().first_update_reaches_the_service(2.0)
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
        return run_in_namespace(sys.argv[1:], script=__file__)

    return run_end_to_end(lambda work: EndToEnd(args, work), "quorvik-e2e-")


if __name__ == "__main__":
    sys.exit(main())
