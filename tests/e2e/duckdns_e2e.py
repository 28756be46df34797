#!/usr/bin/env python3
"""A DuckDNS host set up by hand, over https, with nothing of the program faked.

The built program runs on the private desktop and namespace of the end-to-end test, beside a
settings file that names a DuckDNS host whose server= is a scripted stand-in of DuckDNS's update
API on https://service.test, behind a TLS front whose certificate authority, made for the run, is
the only one the namespace trusts. The test watches the update arrive byte for byte as DuckDNS
documents it and "OK" confirm it; changes the address and sees the second update confirmed the same
way; changes it again and has the stand-in answer "KO", which holds the host: a further change
sends nothing. The token shows nowhere: not on the Debug page, not in the program's output.

Usage: duckdns_e2e.py --binary PATH --close-window PATH --version TEXT [--artifacts DIR]
Exit status: 0 passed, 1 failed, 77 skipped (the namespace, the X server or the system's
certificate bundle cannot be had here).
"""

import argparse
import os
import sys
import tempfile
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support", "desktop"))

from desktop import Failure, wait_until  # noqa: E402
from program_on_desktop import (FIRST_ADDRESS, INSIDE_MARK, SECOND_ADDRESS, Network, read_settings,  # noqa: E402
                                run_end_to_end, run_in_namespace)
from quorvik_e2e import FIRST_STATUS_HOST, TXT_CURRENT_IP, EndToEnd  # noqa: E402
from secure_service import SERVICE_NAME, TestAuthority  # noqa: E402
from update_service import Reply, UpdateService  # noqa: E402

THIRD_ADDRESS = "203.0.113.5"
FOURTH_ADDRESS = "203.0.113.77"
HOST = "myhome.duckdns.org"
SUBNAME = "myhome"
# As DuckDNS issues them: the account's token is a UUID.
TOKEN = "a7c4d0ad-114e-40ef-ba1d-d217904a50f2"
# How long a host that must not be sent again is watched for a request all the same.
QUIET_SECONDS = 4


class DuckDnsEndToEnd(EndToEnd):
    secrets = (TOKEN,)

    def run(self):
        self.network = Network(self.work, SERVICE_NAME)
        authority = TestAuthority(self.work)
        self.service = UpdateService("127.0.0.1", 0, [Reply("OK"), Reply("OK"), Reply("KO")])
        self.port = authority.front(self.service.port)
        # The host as the user sets it up by hand; the token in the clear is used as it stands.
        self.write_settings_file("[%s]\npassword=%s\nprotocol=duckdns\nserver=https://%s:%d\n"
                                 % (HOST, TOKEN, SERVICE_NAME, self.port))
        self.desktop.start()

        self.first_start_asks_the_connection_type()
        self.window_goes_to_the_tray()
        self.ok_confirms(1, FIRST_ADDRESS)
        self.double_click_brings_it_back()
        # The same road again, for a new address.
        self.network.point_name_at(SECOND_ADDRESS)
        self.ok_confirms(2, SECOND_ADDRESS)
        self.ko_holds_the_host_across_an_address_change()
        self.expect_debug_lines(['Updating Host: "%s"' % HOST, "   Host points to: " + FIRST_ADDRESS,
                                 'Updating Host: "%s"' % HOST, "   Host points to: " + SECOND_ADDRESS,
                                 'Updating Host: "%s"' % HOST, "   Invalid Password"])
        self.close_ends_the_program()

    def expected(self, address):
        return ("GET /update?domains=%s&token=%s&ip=%s HTTP/1.1\r\n"
                "Host: %s:%d\r\n"
                "User-Agent: Quorvik/%s\r\n"
                "Connection: close\r\n"
                "\r\n" % (SUBNAME, TOKEN, address, SERVICE_NAME, self.port, self.args.version)).encode()

    def expect_duckdns_request(self, number, address):
        requests = self.service.wait_for_request(number, 10)
        if not requests:
            raise Failure("update %d did not reach the stand-in within 10 s" % number)
        if requests[number - 1] != self.expected(address):
            raise Failure("the stand-in received\n  %r\nnot\n  %r" % (requests[number - 1], self.expected(address)))

    def host_keys(self):
        return read_settings(self.settings_path).get(HOST, {})

    def ok_confirms(self, number, address):
        self.expect_duckdns_request(number, address)
        wait_until(5, lambda: self.host_keys().get("pointsto") == address, "pointsto " + address)

    def ko_holds_the_host_across_an_address_change(self):
        self.network.point_name_at(THIRD_ADDRESS)
        self.expect_duckdns_request(3, THIRD_ADDRESS)
        wait_until(5, lambda: self.host_keys().get("refused", "").startswith("KO "), "the host to be held")
        if self.host_keys().get("pointsto") != SECOND_ADDRESS:
            raise Failure("after KO pointsto is %r, not %r" % (self.host_keys().get("pointsto"), SECOND_ADDRESS))
        self.desktop.click(self.window, *FIRST_STATUS_HOST)
        self.expect_light("red")
        self.network.point_name_at(FOURTH_ADDRESS)
        self.expect_field(TXT_CURRENT_IP, FOURTH_ADDRESS, "Current IP Address")
        time.sleep(QUIET_SECONDS)
        if len(self.service.requests()) != 3:
            raise Failure("a host refused with KO was sent again after the address changed")
        self.shot("held")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--close-window", required=True)
    parser.add_argument("--version", required=True, help="the program's version, as its User-Agent names it")
    parser.add_argument("--artifacts", default=os.environ.get("QUORVIK_ARTIFACTS") or tempfile.gettempdir())
    args = parser.parse_args()
    args.readme_pictures = None
    for path in ("binary", "close_window", "artifacts"):
        setattr(args, path, os.path.abspath(getattr(args, path)))

    if os.environ.get(INSIDE_MARK) != "1":
        return run_in_namespace(sys.argv[1:], script=__file__)

    return run_end_to_end(lambda work: DuckDnsEndToEnd(args, work, "duckdns-e2e"), "quorvik-duckdns-e2e-")


if __name__ == "__main__":
    sys.exit(main())
