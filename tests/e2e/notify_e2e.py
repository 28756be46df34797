#!/usr/bin/env python3
"""The notifications of a refused host and of its recovery, seen on a notification service, with
nothing of the program faked.

The built program runs on the private desktop and namespace of the end-to-end test, now with a
session bus of the test's own on which a stand-in for the desktop's notification service
(notification_service.py) records every Notify call, beside a settings file with notify=1 and a
dyndns2 host on a scripted provider at 127.0.0.1:8245. The provider refuses the host ("badauth"):
one notification names the host and the refusal; the user gives it a new password with Edit, the
provider confirms it ("good") and one notification tells of the recovery. The same once more after
an address change, so that a second refusal is told as the first was. Then the program runs again
without the notify key, through a refusal and a recovery, and sends no notification at all. No
recorded notification holds a password.

Usage: notify_e2e.py --binary PATH --service-base URL --close-window PATH --version TEXT
                     [--artifacts DIR]
Exit status: 0 passed, 1 failed, 77 skipped (the namespace, the X server, the session bus or the
Python D-Bus bindings cannot be had here).
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "desktop"))

from desktop import Failure, Skip, wait_until  # noqa: E402
from dyndns2_e2e import CMD_EDIT, HOST, LOGIN, PROVIDER, DynDns2EndToEnd  # noqa: E402
from program_on_desktop import (FIRST_ADDRESS, INSIDE_MARK, SECOND_ADDRESS, Network,  # noqa: E402
                                rewrite_in_place, run_end_to_end, run_in_namespace)
from quorvik_e2e import FIRST_HOST  # noqa: E402
from update_service import Reply, UpdateService  # noqa: E402

PASSWORDS = ("first pw", "second pw", "third pw", "fourth pw")
SERVICE_STAND_IN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "notification_service.py")
# The system's Python, where Debian installs the D-Bus and GLib bindings.
SYSTEM_PYTHON = "/usr/bin/python3"
# How long a step that must send no notification is watched for one all the same.
QUIET_SECONDS = 3
TEST_SECONDS = 150

REFUSED = {"summary": '"%s" was refused' % HOST,
           "body": "Invalid Password\nGive it a new password with Edit or Host Settings."}
RECOVERED = {"summary": '"%s" is up to date again' % HOST}


class NotifyEndToEnd(DynDns2EndToEnd):
    secrets = PASSWORDS

    def __init__(self, args, work, artifacts):
        super().__init__(args, work, artifacts)
        self.notifications_path = os.path.join(work, "notifications.log")

    def __init__(self, args, work, artifacts):
        super().__init__(args, work, artifacts)
        self.notifications_path = os.path.join(work, "notifications.log")

    def run(self):
        self.network = Network(self.work, None)
        self.replies = [Reply("badauth"), Reply("good " + FIRST_ADDRESS),
                        Reply("badauth"), Reply("good " + SECOND_ADDRESS),
                        Reply("badauth"), Reply("good " + FIRST_ADDRESS)]
        try:
            self.service = UpdateService(PROVIDER[0], PROVIDER[1], self.replies)
        except OSError as error:
            raise Failure("the scripted provider cannot listen on %s:%d: %s" % (PROVIDER + (error,)))
        self.write_settings_file("[config]\nconnection=1\nnotify=1\n[%s]\npassword=%s\nprotocol=dyndns2\n"
                                 "server=http://%s:%d\nlogin=%s\n" % (HOST, PASSWORDS[0], PROVIDER[0], PROVIDER[1], LOGIN))
        self.desktop.start(tray="xembed-bus")
        self.start_the_notification_service()

        self.start_program()
        self.window_goes_to_the_tray()
        # Twice: the recovery must leave the host ready to be told of its next refusal.
        self.refusal_is_told_once(1, FIRST_ADDRESS, PASSWORDS[0], told_before=0)
        self.double_click_brings_it_back()
        self.recovery_is_told_once(2, FIRST_ADDRESS, PASSWORDS[1], told_before=1)
        self.network.point_name_at(SECOND_ADDRESS)
        self.refusal_is_told_once(3, SECOND_ADDRESS, PASSWORDS[1], told_before=2)
        self.recovery_is_told_once(4, SECOND_ADDRESS, PASSWORDS[2], told_before=3)
        self.close_ends_the_program()

        self.without_the_key_nothing_is_told()
        self.no_secret_in_any_notification()

    # -- the notification service ---------------------------------------------------------------

    def start_the_notification_service(self):
        probe = subprocess.run([SYSTEM_PYTHON, "-c", "import dbus, gi"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=20)
        if probe.returncode != 0:
            raise Skip("python3-dbus or python3-gi is not installed")
        self.processes.start("notification service", [SYSTEM_PYTHON, SERVICE_STAND_IN], self.desktop.env,
                             self.notifications_path)
        wait_until(10, lambda: "READY" in self.stand_in_output(), "the notification service to own its name")

    def stand_in_output(self):
        with open(self.notifications_path, errors="replace") as log:
            return log.read()

    def notifications(self):
        return [json.loads(line[len("notify "):]) for line in self.stand_in_output().splitlines()
                if line.startswith("notify ")]

    def expect_notifications(self, count, what):
        wait_until(10, lambda: len(self.notifications()) >= count, what)
        time.sleep(QUIET_SECONDS)
        calls = self.notifications()
        if len(calls) != count:
            raise Failure("%d notifications after %s, not %d: %r" % (len(calls), what, count, calls))
        return calls[-1]

    def expect_notice(self, call, words):
        for field, text in words.items():
            if call[field] != text:
                raise Failure("the notification's %s is %r, not %r" % (field, call[field], text))
        if call["app"] != "Quorvik" or call["icon"] != "quorvik":
            raise Failure("the notification names the program %r with icon %r" % (call["app"], call["icon"]))

    # -- the program ---------------------------------------------------------------------------

    def session_bus(self):
        # The desktop's own, on which the stand-in serves.
        return self.desktop.env["DBUS_SESSION_BUS_ADDRESS"]

    def refusal_is_told_once(self, number, address, password, told_before):
        self.expect_dyndns2_request(number, address, password)
        wait_until(5, lambda: self.host_keys().get("refused", "").startswith("badauth "), "the host to be held")
        call = self.expect_notifications(told_before + 1, "refusal %d" % number)
        self.expect_notice(call, REFUSED)

    def recovery_is_told_once(self, number, address, password, told_before):
        self.give_a_new_password(password)
        self.expect_dyndns2_request(number, address, password)
        wait_until(5, lambda: self.host_keys().get("pointsto") == address, "pointsto " + address)
        wait_until(5, lambda: "refused" not in self.host_keys(), "the confirmed update to lift the hold")
        call = self.expect_notifications(told_before + 1, "the recovery of update %d" % number)
        self.expect_notice(call, dict(RECOVERED, body="Host points to: " + address))

    def give_a_new_password(self, password):
        self.open_page("Hosts")
        self.desktop.click(self.window, *FIRST_HOST)
        self.desktop.click(self.window, *CMD_EDIT)
        prompt = wait_until(10, lambda: self.desktop.visible_windows("^Enter Password"), "the Edit prompt")[0]
        self.desktop.key(prompt, "ctrl+a")
        self.desktop.type_text(prompt, password)
        self.desktop.key(prompt, "Return")
        confirm = wait_until(10, lambda: self.desktop.visible_windows("^Please Verify"), "the Edit confirmation")[0]
        self.answer_box(confirm, "y")

    def without_the_key_nothing_is_told(self):
        # The same program again, once the user has taken the key out of the file by hand.
        text = open(self.settings_path, encoding="utf-8").read()
        if "notify=1\n" not in text:
            raise Failure("the program did not keep notify=1 in the settings file")
        rewrite_in_place(self.settings_path, text.replace("notify=1\n", ""))
        told = len(self.notifications())
        # The address it last confirmed is no longer the machine's: the start sends an update.
        self.network.point_name_at(FIRST_ADDRESS)
        # The new window opens on Status, whatever page the last one showed (X may give it the
        # same id).
        self.open_tab = None
        self.start_program()
        self.window_goes_to_the_tray()
        self.expect_dyndns2_request(5, FIRST_ADDRESS, PASSWORDS[2])
        wait_until(5, lambda: self.host_keys().get("refused", "").startswith("badauth "), "the host to be held")
        self.double_click_brings_it_back()
        self.give_a_new_password(PASSWORDS[3])
        self.expect_dyndns2_request(6, FIRST_ADDRESS, PASSWORDS[3])
        wait_until(5, lambda: "refused" not in self.host_keys(), "the confirmed update to lift the hold")
        time.sleep(QUIET_SECONDS)
        if len(self.notifications()) != told:
            raise Failure("without notify=1 the program sent %r" % self.notifications()[told:])
        self.close_ends_the_program()

    def report_failure(self, message):
        super().report_failure(message)
        if os.path.exists(self.notifications_path):
            for line in self.stand_in_output().splitlines():
                print("notification service: " + line)

    def report_failure(self, message):
        super().report_failure(message)
        if os.path.exists(self.notifications_path):
            for line in self.stand_in_output().splitlines():
                print("notification service: " + line)

    def no_secret_in_any_notification(self):
        recorded = self.stand_in_output()
        for secret in PASSWORDS + ("Authorization", "/nic/update"):
            if secret in recorded:
                raise Failure("a notification holds %r" % secret)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--service-base", required=True)
    parser.add_argument("--close-window", required=True)
    parser.add_argument("--version", required=True, help="the program's version, as its User-Agent names it")
    parser.add_argument("--artifacts", default=os.environ.get("QUORVIK_ARTIFACTS") or tempfile.gettempdir())
    args = parser.parse_args()
    args.readme_pictures = None
    for path in ("binary", "close_window", "artifacts"):
        setattr(args, path, os.path.abspath(getattr(args, path)))

    if os.environ.get(INSIDE_MARK) != "1":
        return run_in_namespace(sys.argv[1:], script=__file__, seconds=TEST_SECONDS)

    return run_end_to_end(lambda work: NotifyEndToEnd(args, work, "notify-e2e"), "quorvik-notify-e2e-")


if __name__ == "__main__":
    sys.exit(main())
