#!/usr/bin/env python3
"""The real program's dialogs as a screen reader's user meets them, with nothing of the program faked.

The built program runs on the private desktop and namespace of the end-to-end test, with the
accessibility bus of the test's own, beside a settings file that lists one host of the built-in
service, up to date. The test opens Host Settings with a double-click on the host's row, finds every
control by its accessible name, picks the dyndns2-compatible service at a scripted provider on
loopback and types the login and the password twice; Test is answered "badauth" and then "good",
each in its own words, and leaves the file as it was; OK writes the provider's keys and moves
nothing else; opened again from the list's menu with Shift+F10, it shows what OK wrote, and Escape
leaves the file as it is. Then Settings from the tray icon's menu: behind a router, a check-IP
service of the test's own, its Test, and OK writes [config].

Usage: dialogs_e2e.py --binary PATH --service-base URL --close-window PATH --version TEXT
                      [--artifacts DIR] [--readme-pictures DIR]
Exit status: 0 passed, 1 failed, 77 skipped (the namespace, the X server or AT-SPI cannot be had here).
"""

import argparse
import base64
import os
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "desktop"))

import accessible  # noqa: E402
from desktop import Failure, wait_until  # noqa: E402
from program_on_desktop import (FIRST_ADDRESS, INSIDE_MARK, Network, read_settings, run_end_to_end,  # noqa: E402
                                run_in_namespace)
from quorvik_e2e import FIRST_HOST, EndToEnd  # noqa: E402
from update_service import Reply, UpdateService  # noqa: E402

HOST = "alpha"
OLD_PASSWORD = "old pw"
LOGIN = "acct"
PASSWORD = "s3cret pw"
PROVIDER = ("127.0.0.1", 8245)
CHECK_IP = ("127.0.0.1", 8246)
PUBLIC_ADDRESS = "203.0.113.7"
CHECK_IP_URL = "http://%s:%d/" % CHECK_IP
SERVER = "http://%s:%d" % PROVIDER
# The host of the built-in service, confirmed at the address that the machine's name has, so that
# nothing is sent before the dialogs.
SETTINGS = ("[config]\nconnection=1\n\n"
            "[%s]\npassword=%s\nlasttried=%s\npointsto=%s\nlastupdate=Jan 4 2027 10:00\n"
            % (HOST, OLD_PASSWORD, FIRST_ADDRESS, FIRST_ADDRESS))
# The keys that OK of Host Settings writes for the dyndns2-compatible service.
WRITTEN_KEYS = {"protocol", "server", "login", "password", "verify"}
REFUSED_WORDS = ("The provider refused the password: use the update key from your account page, not the "
                 "account password.")
CONFIRMED_WORDS = "The provider confirmed %s for %s." % (FIRST_ADDRESS, HOST)


def lines_without(text, section, keys):
    """The file's lines, less those of `section` whose key is among `keys`."""
    kept = []
    current = None
    for line in text.splitlines():
        if line.startswith("["):
            current = line.strip()[1:-1]
        elif current == section and line.split("=", 1)[0] in keys:
            continue
        kept.append(line)
    return kept


class DialogsEndToEnd(EndToEnd):
    secrets = (OLD_PASSWORD, PASSWORD)

    def run(self):
        self.network = Network(self.work, None)
        self.replies = [Reply("badauth"), Reply("good " + FIRST_ADDRESS)]
        try:
            self.service = UpdateService(PROVIDER[0], PROVIDER[1], self.replies)
            self.check_ip = UpdateService(CHECK_IP[0], CHECK_IP[1], [Reply(PUBLIC_ADDRESS + "\n")])
        except OSError as error:
            raise Failure("the scripted services cannot listen on loopback: %s" % error)
        self.write_settings_file(SETTINGS)
        self.desktop.start()
        self.bus = accessible.AccessibilityBus(self.desktop, self.processes)
        self.bus.start()

        self.start_program()
        self.window_goes_to_the_tray()
        self.double_click_brings_it_back()
        self.app = wait_until(20, self.program_on_the_bus, "Quorvik on the accessibility bus")
        self.host_settings_test_and_ok()
        self.host_settings_again_by_keyboard()
        self.settings_from_the_tray_menu()
        self.close_ends_the_program()

    def stop(self):
        super().stop()
        if getattr(self, "check_ip", None):
            self.check_ip.stop()

    def start_program(self):
        """The program on X with the test's session and accessibility buses, and folders of its own."""
        env = self.bus.program_env()
        home = os.path.join(self.work, "home")
        for folder in (home, self.data_home, os.path.join(self.work, "config")):
            os.makedirs(folder, mode=0o700, exist_ok=True)
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "HOME": home,
            "XDG_DATA_HOME": self.data_home,
            "XDG_CONFIG_HOME": os.path.join(self.work, "config"),
        })
        self.quorvik_env = env
        self.quorvik = self.processes.start("quorvik", [self.binary], env, self.log_path)

    def program_on_the_bus(self):
        desktop = accessible._registry().Registry.getDesktop(0)
        return next((app for app in accessible.children(desktop) if app.name.lower() == "quorvik"), None)

    def dialog(self, title):
        win = accessible.window(self.app, title)
        x_window = wait_until(accessible.WAIT_SECONDS, lambda: self.desktop.visible_windows("^%s$" % title),
                              "the X window of the dialog %r" % title)[0]
        unnamed = accessible.unnamed_controls(win)
        if unnamed:
            raise Failure("controls of %r without an accessible name: %s" % (title, ", ".join(unnamed)))
        return win, x_window

    def settings_text(self):
        with open(self.settings_path, newline="") as f:
            return f.read()

    def expected_request(self):
        credentials = base64.b64encode(("%s:%s" % (LOGIN, PASSWORD)).encode()).decode()
        return ("GET /nic/update?hostname=%s&myip=%s HTTP/1.1\r\n"
                "Host: %s:%d\r\n"
                "Authorization: Basic %s\r\n"
                "User-Agent: Quorvik/%s\r\n"
                "Connection: close\r\n"
                "\r\n" % (HOST, FIRST_ADDRESS, PROVIDER[0], PROVIDER[1], credentials, self.args.version)).encode()

    def dialog_picture(self, name, x_window):
        self.readme_picture(name, self.shot(name, region=self.desktop.geometry(x_window)))

    # -- Host Settings ---------------------------------------------------------------------------

    def host_settings_test_and_ok(self):
        self.open_page("Hosts")
        self.desktop.click(self.window, *FIRST_HOST)
        self.desktop.click(self.window, *FIRST_HOST, repeat=2)
        win, x_window = self.dialog("Host Settings")
        provider = accessible.control(win, "combo box", "Built-in service")
        accessible.pick(self.desktop, x_window, provider, "dyndns2-compatible service", access_key="v")
        server = accessible.control(win, "text", "Server")
        wait_until(accessible.WAIT_SECONDS, lambda: accessible.is_showing(server), "the Server field to show")
        unnamed = accessible.unnamed_controls(win)
        if unnamed:
            raise Failure("controls of the dyndns2 pick without an accessible name: %s" % ", ".join(unnamed))
        accessible.set_text(self.desktop, x_window, server, SERVER)
        accessible.set_text(self.desktop, x_window, accessible.control(win, "text", "Account name"), LOGIN)
        accessible.set_text(self.desktop, x_window, accessible.control(win, "password text", "Password"), PASSWORD)
        accessible.set_text(self.desktop, x_window, accessible.control(win, "password text", "Confirm password"),
                            PASSWORD)

        before = self.settings_text()
        test = accessible.control(win, "push button", "Test")
        for number, words in ((1, REFUSED_WORDS), (2, CONFIRMED_WORDS)):
            accessible.press(test)
            requests = self.service.wait_for_request(number, 15)
            if not requests:
                raise Failure("Test %d sent no request to the provider" % number)
            if requests[number - 1] != self.expected_request():
                raise Failure("Test %d sent\n  %r\nnot\n  %r" % (number, requests[number - 1], self.expected_request()))
            accessible.wait_for_outcome(win, words, seconds=15)
            if self.settings_text() != before:
                raise Failure("Test %d changed the settings file:\n%s\nwas\n%s"
                              % (number, self.settings_text(), before))
        self.dialog_picture("host-settings", x_window)

        accessible.press(accessible.control(win, "push button", "OK"))
        wait_until(accessible.WAIT_SECONDS, lambda: not self.desktop.visible_windows("^Host Settings$"),
                   "Host Settings to close on OK")
        after = self.settings_text()
        host = read_settings(self.settings_path).get(HOST, {})
        wanted = {"protocol": "dyndns2", "server": SERVER, "login": LOGIN, "verify": "1"}
        if {key: host.get(key) for key in wanted} != wanted:
            raise Failure("after OK the host's section holds %r; wanted %r in it" % (host, wanted))
        stored = host.get("password", "")
        if not stored or stored in (PASSWORD, OLD_PASSWORD) or PASSWORD in stored:
            raise Failure("OK stored the password %r, not protected" % stored)
        if lines_without(after, HOST, WRITTEN_KEYS) != lines_without(before, HOST, WRITTEN_KEYS):
            raise Failure("OK moved other lines of the file:\n%s\nwas\n%s" % (after, before))
        if len(self.service.requests()) != 2:
            raise Failure("the provider received %d requests, not the 2 tests'" % len(self.service.requests()))

    def host_settings_again_by_keyboard(self):
        """Opened again from the list's menu with Shift+F10 and its default item, it shows what OK
        wrote, and Escape leaves the file as it is."""
        before = self.settings_text()
        self.desktop.click(self.window, *FIRST_HOST)
        self.desktop.key(self.window, "shift+F10")
        wait_until(5, self._menu_windows, "the host list's menu after Shift+F10")
        self.choose_menu_item("s", "Host Settings")
        win, x_window = self.dialog("Host Settings")
        accessible.control(win, "combo box", "dyndns2-compatible service")
        shown = {name: accessible.text_of(accessible.control(win, "text", name)) for name in ("Server", "Account name")}
        if shown != {"Server": SERVER, "Account name": LOGIN}:
            raise Failure("Host Settings opened again shows %r" % shown)
        self.desktop.key(x_window, "Escape")
        wait_until(accessible.WAIT_SECONDS, lambda: not self.desktop.visible_windows("^Host Settings$"),
                   "Host Settings to close on Escape")
        if self.settings_text() != before:
            raise Failure("Escape in Host Settings changed the file:\n%s\nwas\n%s" % (self.settings_text(), before))

    # -- Settings --------------------------------------------------------------------------------

    def settings_from_the_tray_menu(self):
        menu = self.open_tray_menu()
        self.readme_picture("tray-menu", self.shot("tray-menu", region=self.desktop.geometry(menu)))
        self.choose_menu_item("t", "Settings")
        win, x_window = self.dialog("Settings")
        connection = accessible.control(win, "combo box", "Cable/DSL")
        accessible.pick(self.desktop, x_window, connection, "Cable/DSL behind a router", access_key="c")
        service = accessible.control(win, "combo box", "https://api.ipify.org")
        wait_until(accessible.WAIT_SECONDS, lambda: accessible.is_showing(service), "the check-IP pick to show")
        accessible.pick(self.desktop, x_window, service, "Other", access_key="i")
        address = accessible.control(win, "text", "Check-IP address:")
        wait_until(accessible.WAIT_SECONDS, lambda: accessible.is_showing(address), "the check-IP address to show")
        accessible.set_text(self.desktop, x_window, address, CHECK_IP_URL)
        pyatspi = accessible._registry()
        for box in ("Keep a log file", "Notify me of failures", "Follow changes to the settings file"):
            if not accessible.control(win, "check box", box).getState().contains(pyatspi.STATE_CHECKED):
                raise Failure("%r is not offered ticked" % box)
        before = self.settings_text()
        accessible.press(accessible.control(win, "push button", "Test Check-IP Service"))
        accessible.wait_for_outcome(win, "Your public address is " + PUBLIC_ADDRESS, seconds=15)
        if not self.check_ip.requests():
            raise Failure("the check-IP test asked no one")
        if self.settings_text() != before:
            raise Failure("the check-IP test changed the settings file")
        self.dialog_picture("settings", x_window)

        accessible.press(accessible.control(win, "push button", "OK"))
        wait_until(accessible.WAIT_SECONDS, lambda: not self.desktop.visible_windows("^Settings$"),
                   "Settings to close on OK")
        wanted = {"connection": "1", "checkip": CHECK_IP_URL, "log": "1", "notify": "1", "watch": "1"}
        # OK writes the keys one after another.
        try:
            wait_until(5, lambda: read_settings(self.settings_path).get("config") == wanted, "[config] after OK")
        except Failure:
            raise Failure("after OK [config] holds %r, not %r" % (read_settings(self.settings_path).get("config"),
                                                                  wanted))
        if lines_without(self.settings_text(), "config", set(wanted)) != lines_without(before, "config", set(wanted)):
            raise Failure("OK of Settings moved other lines of the file:\n%s" % self.settings_text())

    def open_tray_menu(self):
        """The tray icon's menu, opened with a right click; tried again when a click is lost."""
        for _ in range(3):
            self.desktop.run(["xdotool", "mousemove", "--window", self.icon, "11", "15", "click", "3"])
            try:
                return wait_until(5, self._menu_windows, "the tray icon's menu")[0]
            except Failure:
                continue
        raise Failure("a right click on the tray icon opened no menu")

    def choose_menu_item(self, access_key, title):
        """Chooses the open menu's item by its access key, as a keyboard user does, until its
        dialog shows: a key that comes while the menu is still taking the keyboard is lost."""
        for _ in range(5):
            self.desktop.run(["xdotool", "key", access_key])
            try:
                wait_until(1.5, lambda: self.desktop.visible_windows("^%s$" % title), "the dialog %r" % title)
                return
            except Failure:
                continue
        raise Failure("the menu's item %r did not open %r" % (access_key, title))

    def _menu_windows(self):
        return [w for w in self.desktop._lines(["xdotool", "search", "--onlyvisible", "--class", "quorvik"])
                if w not in (self.window, self.icon) and self.desktop.is_top_level(w)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--service-base", required=True)
    parser.add_argument("--close-window", required=True)
    parser.add_argument("--version", required=True, help="the program's version, as its User-Agent names it")
    parser.add_argument("--artifacts", default=os.environ.get("QUORVIK_ARTIFACTS") or tempfile.gettempdir())
    parser.add_argument("--readme-pictures", help="also write the pictures of the dialogs into this folder")
    args = parser.parse_args()
    for path in ("binary", "close_window", "artifacts", "readme_pictures"):
        if getattr(args, path):
            setattr(args, path, os.path.abspath(getattr(args, path)))

    if os.environ.get(INSIDE_MARK) != "1":
        return run_in_namespace(sys.argv[1:], script=__file__)

    return run_end_to_end(lambda work: DialogsEndToEnd(args, work, "dialogs-e2e"), "quorvik-dialogs-e2e-")


if __name__ == "__main__":
    sys.exit(main())
