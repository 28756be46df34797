#!/usr/bin/env python3
"""A host set up by hand for a dyndns2 provider, with nothing of the program faked.

The built program runs on the private desktop and namespace of the end-to-end test, beside a
settings file that names a dyndns2 host on a scripted provider at 127.0.0.1:8245. The test answers
the first-start question, watches the update arrive byte for byte and be confirmed, changes the
address and has the provider answer "badauth", changes the address again and sees that nothing is
sent, then gives the host a new password with Edit and watches the update go through.

Usage: dyndns2_e2e.py --binary PATH --service-base URL --close-window PATH --version TEXT
                      [--artifacts DIR]
Exit status: 0 passed, 1 failed, 77 skipped (the namespace or the X server cannot be had here).
"""

import argparse
import base64
import os
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "desktop"))

from desktop import Failure, wait_until  # noqa: E402
from program_on_desktop import (FIRST_ADDRESS, INSIDE_MARK, SECOND_ADDRESS, Network, read_settings,  # noqa: E402
                                run_end_to_end, run_in_namespace)
from quorvik_e2e import FIRST_HOST, FIRST_STATUS_HOST, TXT_CURRENT_IP, EndToEnd  # noqa: E402
from update_service import Reply, UpdateService  # noqa: E402

THIRD_ADDRESS = "203.0.113.5"
HOST = "alpha"
LOGIN = "acct"
PASSWORD = "first pw"
NEW_PASSWORD = "second pw"
PROVIDER = ("127.0.0.1", 8245)
CMD_EDIT = (2 + 168 + 37, 25 + 64 + 20)
# How long a host that must not be sent again is watched for a request all the same.
QUIET_SECONDS = 4


class DynDns2EndToEnd(EndToEnd):
    secrets = (PASSWORD, NEW_PASSWORD)

    def run(self):
        self.network = Network(self.work, None)
        self.replies = [Reply("good " + FIRST_ADDRESS), Reply("badauth"), Reply("good " + THIRD_ADDRESS)]
        try:
            self.service = UpdateService(PROVIDER[0], PROVIDER[1], self.replies)
        except OSError as error:
            raise Failure("the scripted provider cannot listen on %s:%d: %s" % (PROVIDER + (error,)))
        # The host as the user sets it up by hand; the password in the clear is used as it stands.
        self.write_settings_file("[%s]\npassword=%s\nprotocol=dyndns2\nserver=http://%s:%d\nlogin=%s\n"
                                 % (HOST, PASSWORD, PROVIDER[0], PROVIDER[1], LOGIN))
        self.desktop.start()

        self.first_start_asks_the_connection_type()
        self.window_goes_to_the_tray()
        self.the_update_is_confirmed()
        self.double_click_brings_it_back()
        self.badauth_holds_the_host_across_an_address_change()
        self.a_new_password_lets_it_through()
        # The provider is plain http: the Debug page says so once, not at every update.
        self.expect_debug_lines(['Updating Host: "%s"' % HOST,
                                 "   Warning: Login and password sent without encryption (the server is http://)",
                                 "   Host points to: " + FIRST_ADDRESS,
                                 'Updating Host: "%s"' % HOST, "   Invalid Password",
                                 'Updating Host: "%s"' % HOST, "   Host points to: " + THIRD_ADDRESS])
        self.close_ends_the_program()

    def expected(self, address, password):
        credentials = base64.b64encode(("%s:%s" % (LOGIN, password)).encode()).decode()
        return ("GET /nic/update?hostname=%s&myip=%s HTTP/1.1\r\n"
                "Host: %s:%d\r\n"
                "Authorization: Basic %s\r\n"
                "User-Agent: Quorvik/%s\r\n"
                "Connection: close\r\n"
                "\r\n" % (HOST, address, PROVIDER[0], PROVIDER[1], credentials, self.args.version)).encode()

    def expect_dyndns2_request(self, number, address, password):
        requests = self.service.wait_for_request(number, 10)
        if not requests:
            raise Failure("request %d did not reach the provider" % number)
        wanted = self.expected(address, password)
        if requests[number - 1] != wanted:
            raise Failure("the provider received\n  %r\nnot\n  %r" % (requests[number - 1], wanted))

    def host_keys(self):
        return read_settings(self.settings_path).get(HOST, {})

    def the_update_is_confirmed(self):
        self.expect_dyndns2_request(1, FIRST_ADDRESS, PASSWORD)
        wait_until(5, lambda: self.host_keys().get("pointsto") == FIRST_ADDRESS, "pointsto " + FIRST_ADDRESS)

    def badauth_holds_the_host_across_an_address_change(self):
        self.network.point_name_at(SECOND_ADDRESS)
        self.expect_dyndns2_request(2, SECOND_ADDRESS, PASSWORD)
        wait_until(5, lambda: self.host_keys().get("refused", "").startswith("badauth "), "the host to be held")
        self.desktop.click(self.window, *FIRST_STATUS_HOST)
        self.expect_light("red")
        self.network.point_name_at(THIRD_ADDRESS)
        self.expect_field(TXT_CURRENT_IP, THIRD_ADDRESS, "Current IP Address")
        time.sleep(QUIET_SECONDS)
        if len(self.service.requests()) != 2:
            raise Failure("a host refused with badauth was sent again after the address changed")
        self.shot("held")

    def a_new_password_lets_it_through(self):
        self.open_page("Hosts")
        self.desktop.click(self.window, *FIRST_HOST)
        self.desktop.click(self.window, *CMD_EDIT)
        prompt = wait_until(10, lambda: self.desktop.visible_windows("^Enter Password"), "the Edit prompt")[0]
        self.desktop.key(prompt, "ctrl+a")
        self.desktop.type_text(prompt, NEW_PASSWORD)
        self.desktop.key(prompt, "Return")
        confirm = wait_until(10, lambda: self.desktop.visible_windows("^Please Verify"), "the Edit confirmation")[0]
        self.desktop.key(confirm, "y")
        self.expect_dyndns2_request(3, THIRD_ADDRESS, NEW_PASSWORD)
        wait_until(5, lambda: self.host_keys().get("pointsto") == THIRD_ADDRESS, "pointsto " + THIRD_ADDRESS)
        # The hold is lifted by a write of its own, after the one that stores "pointsto".
        wait_until(5, lambda: "refused" not in self.host_keys(), "the confirmed update to lift the hold")
        self.open_page("Status")
        self.expect_light("green")
        self.shot("updated-after-edit")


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
        return run_in_namespace(sys.argv[1:], script=__file__)

    return run_end_to_end(lambda work: DynDns2EndToEnd(args, work, "dyndns2-e2e"), "quorvik-dyndns2-e2e-")


if __name__ == "__main__":
    sys.exit(main())
