#!/usr/bin/env python3
"""A DuckDNS host with ipv6=yes, sent the stable IPv6 address of the namespace's own link.

The built program runs on the private desktop and namespace of the end-to-end test. A veth link
in the namespace holds a global IPv6 address added with mngtmpaddr while privacy addresses are
asked for (use_tempaddr=2), so that the kernel makes a temporary address beside it. The update
must carry the stable address beside the IPv4 one, byte for byte as DuckDNS documents it, and
"OK" confirms both. The prefix then changes (the new address added, the old one deleted): one
request follows within the pacer's bound, carrying the new address, and "OK" confirms it.

Usage: ipv6_e2e.py --binary PATH --close-window PATH --version TEXT [--artifacts DIR]
Exit status: 0 passed, 1 failed, 77 skipped (the namespace, the X server, IPv6 or the system's
certificate bundle cannot be had here).
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support", "desktop"))

from desktop import Failure, Skip, wait_until  # noqa: E402
from program_on_desktop import (FIRST_ADDRESS, INSIDE_MARK, Network, read_settings,  # noqa: E402
                                run_end_to_end, run_in_namespace)
from quorvik_e2e import EndToEnd  # noqa: E402
from secure_service import SERVICE_NAME, TestAuthority  # noqa: E402
from update_service import Reply, UpdateService  # noqa: E402

HOST = "myhome.duckdns.org"
SUBNAME = "myhome"
TOKEN = "a7c4d0ad-114e-40ef-ba1d-d217904a50f2"
LINK = "q6"
FIRST_IPV6 = "2001:db8:1::7"
SECOND_IPV6 = "2001:db8:2::7"
# The pacer lets one change notice through each second; the walk then starts the update.
CHANGE_BOUND_SECONDS = 5
QUIET_SECONDS = 3


def ip(*words):
    result = subprocess.run(["ip"] + list(words), stderr=subprocess.PIPE, timeout=10)
    if result.returncode != 0:
        raise Skip("ip %s: %s" % (" ".join(words), result.stderr.decode().strip()))


def sysctl(name, value):
    path = "/proc/sys/" + name.replace(".", "/")
    try:
        with open(path, "w") as out:
            out.write(value)
    except OSError as error:
        raise Skip("cannot set %s: %s" % (name, error))


def encoded(address):
    return address.replace(":", "%3A")


class Ipv6EndToEnd(EndToEnd):
    secrets = (TOKEN,)

    def run(self):
        self.network = Network(self.work, SERVICE_NAME)
        ip("link", "add", LINK, "type", "veth", "peer", "name", LINK + "b")
        sysctl("net.ipv6.conf.%s.disable_ipv6" % LINK, "0")
        sysctl("net.ipv6.conf.%s.use_tempaddr" % LINK, "2")
        ip("link", "set", LINK, "up")
        ip("link", "set", LINK + "b", "up")
        ip("-6", "addr", "add", FIRST_IPV6 + "/64", "dev", LINK, "mngtmpaddr", "nodad")
        # The temporary address that must never be sent stands beside the stable one.
        wait_until(5, lambda: self.temporary_addresses(), "a temporary address on " + LINK)
        authority = TestAuthority(self.work)
        self.service = UpdateService("127.0.0.1", 0, [Reply("OK"), Reply("OK"), Reply("OK")])
        self.port = authority.front(self.service.port)
        self.write_settings_file("[%s]\npassword=%s\nprotocol=duckdns\nserver=https://%s:%d\nipv6=yes\n"
                                 % (HOST, TOKEN, SERVICE_NAME, self.port))
        self.desktop.start()

        self.first_start_asks_the_connection_type()
        self.window_goes_to_the_tray()
        self.ok_confirms(1, FIRST_IPV6)
        self.double_click_brings_it_back()
        # A new prefix: the new address first, then the old one goes.
        ip("-6", "addr", "add", SECOND_IPV6 + "/64", "dev", LINK, "mngtmpaddr", "nodad")
        ip("-6", "addr", "del", FIRST_IPV6 + "/64", "dev", LINK)
        self.ok_confirms(2, SECOND_IPV6, CHANGE_BOUND_SECONDS)
        time.sleep(QUIET_SECONDS)
        if len(self.service.requests()) != 2:
            raise Failure("the prefix change made %d requests, not one" % (len(self.service.requests()) - 1))
        self.expect_debug_lines(['Updating Host: "%s"' % HOST, "   Sending IPv6: " + FIRST_IPV6,
                                 "   Host points to: %s and %s" % (FIRST_ADDRESS, FIRST_IPV6),
                                 'Updating Host: "%s"' % HOST, "   Sending IPv6: " + SECOND_IPV6,
                                 "   Host points to: %s and %s" % (FIRST_ADDRESS, SECOND_IPV6)])
        self.close_ends_the_program()

    def temporary_addresses(self):
        shown = subprocess.run(["ip", "-6", "addr", "show", "dev", LINK], stdout=subprocess.PIPE, timeout=10)
        return [line.split()[1] for line in shown.stdout.decode().splitlines() if "temporary" in line]

    def expected(self, address6):
        return ("GET /update?domains=%s&token=%s&ip=%s&ipv6=%s HTTP/1.1\r\n"
                "Host: %s:%d\r\n"
                "User-Agent: Quorvik/%s\r\n"
                "Connection: close\r\n"
                "\r\n" % (SUBNAME, TOKEN, FIRST_ADDRESS, encoded(address6), SERVICE_NAME, self.port,
                          self.args.version)).encode()

    def ok_confirms(self, number, address6, within=10):
        requests = self.service.wait_for_request(number, within)
        if not requests:
            raise Failure("update %d did not reach the stand-in within %d s" % (number, within))
        if requests[number - 1] != self.expected(address6):
            raise Failure("the stand-in received\n  %r\nnot\n  %r" % (requests[number - 1], self.expected(address6)))
        keys = lambda: read_settings(self.settings_path).get(HOST, {})  # noqa: E731
        wait_until(5, lambda: keys().get("pointsto6") == address6, "pointsto6 " + address6)
        if keys().get("pointsto") != FIRST_ADDRESS:
            raise Failure("pointsto is %r, not %r" % (keys().get("pointsto"), FIRST_ADDRESS))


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

    return run_end_to_end(lambda work: Ipv6EndToEnd(args, work, "ipv6-e2e"), "quorvik-ipv6-e2e-")


if __name__ == "__main__":
    sys.exit(main())
