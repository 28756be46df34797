#!/usr/bin/env python3
"""The Windows build's Host Settings and Settings dialogs, driven through their window tree under Wine.

quorvik.exe on the private desktop, namespace and prefix of the Windows end-to-end test
(quorvik_wine_e2e.py), beside a settings file with one host that is up to date, and a Windows
program of the test's own (Win32DialogDriver.cpp) in the same prefix that reads and works the
dialogs' controls as a screen reader and the keyboard meet them. A double-click on the Hosts
page's row opens Host Settings: every control is labelled and Tab goes through them in field
order, then Test, OK and Cancel; the dyndns2-compatible provider is picked with its server at a
scripted loopback provider, whose "badauth" and then "good" give each Test's words, and neither
Test writes the file; OK writes the provider's keys and moves nothing else. The tray menu's
Settings item opens Settings, whose check-IP test against a scripted service tells the public
address, and whose OK writes the connection, the service and the three ticked boxes.

Usage: dialogs_wine_e2e.py --binary quorvik.exe --driver e2e_win32_dialog_driver.exe
                           --prefix BOOTED-PREFIX --service-base URL [--artifacts DIR]
Exit status: 0 passed, 1 failed, 77 skipped (the namespace, the X server or Wine cannot be had here).
"""

import argparse
import base64
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import program_on_desktop as shared  # noqa: E402
from desktop import Failure, wait_until  # noqa: E402
from quorvik_wine_e2e import TRAY_TITLE, WineEndToEnd  # noqa: E402
from update_service import Reply, UpdateService  # noqa: E402

TEST_SECONDS = 120
DRIVER_SECONDS = 40
HOST = shared.HOST
ADDRESS = shared.FIRST_ADDRESS
LOGIN = "ann"
PASSWORD = "s3cret&pw"
PUBLIC_ADDRESS = "203.0.113.7"
# Up to date at the start, so that nothing is sent before the test asks.
SETTINGS = "[config]\r\nconnection=1\r\n[%s]\r\nlasttried=%s\r\npointsto=%s\r\n" % (HOST, ADDRESS, ADDRESS)

HOST_SETTINGS = "Host Settings"
PROVIDER = "dyndns2-compatible service"
# The dialog for that provider as the keyboard goes through it: (class, style words, label).
HOST_SETTINGS_TAB_ORDER = [
    ("ComboBox", "dropdownlist", "Provider"),
    ("Edit", "readonly", "Host name"),
    ("Edit", "-", "Server"),
    ("Edit", "-", "Account name"),
    ("Edit", "password", "Password"),
    ("Edit", "password", "Confirm password"),
    ("Button", "checkbox", "Show password"),
    ("ComboBox", "dropdownlist", "IPv6"),
    ("Edit", "-", "Refresh (days)"),
    ("Button", "-", "Test"),
    ("Button", "default", "OK"),
    ("Button", "-", "Cancel"),
]
REFUSED_WORDS = ("The provider refused the password: use the update key from your account page, "
                 "not the account password.")
CONFIRMED_WORDS = "The provider confirmed %s for %s." % (ADDRESS, HOST)

SETTINGS_TITLE = "Settings"
# Pixels in which a dialog on show may differ from the same dialog drawn anew: a caret's blink.
REDRAW_TOLERANCE = 40
BEHIND_ROUTER = "Cable/DSL behind a router"


class DialogsEndToEnd(WineEndToEnd):
    secrets = (PASSWORD,)

    def __init__(self, args, work):
        super().__init__(args, work, "dialogs-wine-e2e")

    def run(self):
        self.network = shared.Network(self.work, None)
        self.provider = UpdateService("127.0.0.1", 0, [Reply("badauth"), Reply("good " + ADDRESS)])
        self.check_ip = UpdateService("127.0.0.1", 0, [Reply(PUBLIC_ADDRESS)])
        self.server = "http://127.0.0.1:%d" % self.provider.port
        self.bring_up_wine()
        self.write_settings_file(SETTINGS)
        self.start_program()
        self.tray = wait_until(30, lambda: self.desktop.visible_windows(TRAY_TITLE), "Wine's tray window")[0]
        self.window = wait_until(20, lambda: self._main_window(), "the main window to be created")
        wait_until(20, lambda: not self.desktop.is_viewable(self.window), "the window to go to the tray")
        self.double_click_brings_it_back()
        # What a test sends is the address that the window shows.
        self.expect_field(self.current_address_field, ADDRESS, "the current address")
        self.open_page("Hosts")
        self.host_settings_by_a_double_click()
        self.settings_from_the_tray_menu()
        self.close_ends_the_program()
        self.expect_no_secret_in_the_log_file()

    # -- the driver -----------------------------------------------------------------------------

    def drive(self, *arguments):
        """The driver's output for one command; a failure of it fails the test with its words."""
        try:
            result = subprocess.run(self.prefix.command(self.args.driver, *arguments),
                                    env=self.prefix.env(self.desktop.env), stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, timeout=DRIVER_SECONDS)
        except subprocess.TimeoutExpired:
            raise Failure("the dialog driver did not end within %d s: %s" % (DRIVER_SECONDS, " ".join(arguments)))
        if result.returncode != 0:
            said = result.stderr.decode(errors="replace").strip().splitlines()
            raise Failure("the dialog driver failed (%s): %s" % (" ".join(arguments), said[-1] if said else "no words"))
        return result.stdout.decode(errors="replace").replace("\r\n", "\n")

    def tab_order(self, title):
        return [tuple(line.split("\t")) for line in self.drive("controls", title).splitlines() if line]

    def expect_every_control_labelled(self, title):
        controls = self.tab_order(title)
        unlabelled = [control for control in controls if len(control) != 3 or not control[2]]
        if not controls or unlabelled:
            raise Failure("%s has controls without a label: %r" % (title, unlabelled or controls))
        return controls

    def expect_shown_as_drawn_anew(self, title):
        """The dialog on the screen as it draws itself when all of it is painted again: what a row
        that moved shows is its own label and control, not pixels left from another row."""
        window = wait_until(5, lambda: self.desktop.visible_windows("^%s$" % title), title + " on show")[0]
        region = self.desktop.geometry(window)
        shown = self.desktop.colours(region)
        self.drive("redraw", title)
        differences = []
        for _ in range(5):
            time.sleep(0.4)
            drawn = self.desktop.colours(region)
            differences.append(sum(abs(shown.get(colour, 0) - drawn.get(colour, 0))
                                   for colour in set(shown) | set(drawn)))
            if differences[-1] <= REDRAW_TOLERANCE:
                return
        self.shot("drawn-anew")
        raise Failure("%s as shown differs from the same dialog drawn anew by %s pixels" % (title, differences))

    def settings_bytes(self):
        with open(self.settings_path, "rb") as f:
            return f.read()

    # -- steps ------------------------------------------------------------------------------------

    def host_settings_by_a_double_click(self):
        self.drive("open-row", "0")
        opened = self.expect_every_control_labelled(HOST_SETTINGS)
        if opened[0][2] != "Provider" or opened[-3:] != HOST_SETTINGS_TAB_ORDER[-3:]:
            raise Failure("Host Settings opens with the tab order %r" % opened)
        self.drive("pick", HOST_SETTINGS, "Provider", PROVIDER)
        order = self.expect_every_control_labelled(HOST_SETTINGS)
        if order != HOST_SETTINGS_TAB_ORDER:
            raise Failure("the tab order for %s is\n  %r\nnot\n  %r" % (PROVIDER, order, HOST_SETTINGS_TAB_ORDER))
        self.drive("type", HOST_SETTINGS, "Server", self.server)
        self.drive("type", HOST_SETTINGS, "Account name", LOGIN)
        self.drive("type", HOST_SETTINGS, "Password", PASSWORD)
        self.drive("type", HOST_SETTINGS, "Confirm password", PASSWORD)
        self.expect_shown_as_drawn_anew(HOST_SETTINGS)
        self.shot("host-settings")
        before = self.settings_bytes()
        # Twice: the second test goes out after what the first one left behind.
        for number, words in enumerate([REFUSED_WORDS, CONFIRMED_WORDS], start=1):
            self.drive("press", HOST_SETTINGS, "Test")
            self.drive("outcome", HOST_SETTINGS, words)
            self.expect_provider_request(number)
            if self.settings_bytes() != before:
                raise Failure("test %d changed the settings file:\n  %r\nnot\n  %r" % (
                    number, self.settings_bytes(), before))
        self.shot("host-settings-tested")
        self.drive("press", HOST_SETTINGS, "OK")
        self.drive("closed", HOST_SETTINGS)
        self.expect_host_section_written(before)

    def expect_provider_request(self, number):
        requests = self.provider.wait_for_request(number, 10)
        if not requests:
            raise Failure("test %d sent nothing to the provider" % number)
        credentials = base64.b64encode(("%s:%s" % (LOGIN, PASSWORD)).encode())
        request = requests[number - 1]
        wanted = (b"GET /nic/update?hostname=" + HOST.encode() + b"&myip=" + ADDRESS.encode() + b" HTTP/1.1\r\n",
                  b"\r\nAuthorization: Basic " + credentials + b"\r\n")
        if not request.startswith(wanted[0]) or wanted[1] not in request:
            raise Failure("test %d sent the provider %r" % (number, request))

    def expect_host_section_written(self, before):
        wait_until(5, lambda: self.settings_bytes() != before, "OK to write the host's keys")
        sections = shared.read_settings(self.settings_path)
        host = dict(sections.get(HOST, {}))
        stored = host.pop("password", "")
        if not stored or PASSWORD in stored:
            raise Failure("the password is not kept protected: %r" % stored)
        wanted = {"lasttried": ADDRESS, "pointsto": ADDRESS, "protocol": "dyndns2", "server": self.server,
                  "login": LOGIN, "verify": "1"}
        if host != wanted:
            raise Failure("after OK the host's section holds %r besides its password, not %r" % (host, wanted))
        # The lines that were there stay as they were, in their order, with their line ends.
        text = self.settings_bytes().decode()
        if not text.startswith("[config]\r\nconnection=1\r\n[%s]\r\nlasttried=%s\r\npointsto=%s\r\n" %
                               (HOST, ADDRESS, ADDRESS)):
            raise Failure("OK moved the lines that were there: %r" % text)

    def settings_from_the_tray_menu(self):
        # Wine's tray window lays its icons out from the top left corner; the menu takes the item's
        # access key, Se&ttings.
        self.desktop.run(["xdotool", "mousemove", "--window", self.tray, "10", "10", "click", "3"])
        self.drive("menu-key", "t")
        self.expect_every_control_labelled(SETTINGS_TITLE)
        self.drive("pick", SETTINGS_TITLE, "Connection:", BEHIND_ROUTER)
        self.drive("pick", SETTINGS_TITLE, "Check-IP service:", "Other")
        check_ip = "http://127.0.0.1:%d/" % self.check_ip.port
        self.drive("type", SETTINGS_TITLE, "Check-IP address:", check_ip)
        self.expect_shown_as_drawn_anew(SETTINGS_TITLE)
        order = self.expect_every_control_labelled(SETTINGS_TITLE)
        labels = [control[2] for control in order]
        wanted = ["Connection:", "Check-IP service:", "Check-IP address:"]
        if labels[:3] != wanted or labels[-2:] != ["OK", "Cancel"]:
            raise Failure("the Settings dialog's tab order is %r" % labels)
        self.drive("press", SETTINGS_TITLE, "Test Check-IP Service")
        self.drive("outcome", SETTINGS_TITLE, "Your public address is " + PUBLIC_ADDRESS)
        if not self.check_ip.requests():
            raise Failure("the check-IP test asked the service nothing")
        self.shot("settings-tested")
        self.drive("press", SETTINGS_TITLE, "OK")
        self.drive("closed", SETTINGS_TITLE)
        config = wait_until(5, lambda: self._config_with("watch"), "OK to write [config]")
        wanted = {"connection": "1", "checkip": check_ip, "log": "1", "notify": "1", "watch": "1"}
        if config != wanted:
            raise Failure("after OK [config] holds %r, not %r" % (config, wanted))

    def _config_with(self, key):
        config = shared.read_settings(self.settings_path).get("config", {})
        return config if key in config else None

    def expect_no_secret_in_the_log_file(self):
        path = os.path.join(self.folder, "quorvik.log")
        if os.path.exists(path):
            with open(path, errors="replace") as log:
                if PASSWORD in log.read():
                    raise Failure("the log file holds the host's password")

    def stop(self):
        for service in (getattr(self, "provider", None), getattr(self, "check_ip", None)):
            if service:
                service.stop()
        super().stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--driver", required=True, help="the Windows program that drives the dialogs")
    parser.add_argument("--prefix", required=True, help="the Windows build's booted Wine prefix")
    parser.add_argument("--service-base", required=True)
    parser.add_argument("--artifacts", default=os.environ.get("QUORVIK_ARTIFACTS") or tempfile.gettempdir())
    args = parser.parse_args()
    for path in ("binary", "driver", "prefix", "artifacts"):
        setattr(args, path, os.path.abspath(getattr(args, path)))

    if os.environ.get(shared.INSIDE_MARK) != "1":
        if not shutil.which("wine"):
            return shared.skip("Wine is not installed")
        return shared.run_in_namespace(sys.argv[1:], script=__file__, seconds=TEST_SECONDS)

    return shared.run_end_to_end(lambda work: DialogsEndToEnd(args, work), "quorvik-dialogs-wine-e2e-")


if __name__ == "__main__":
    sys.exit(main())
