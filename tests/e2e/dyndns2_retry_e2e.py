#!/usr/bin/env python3
"""A dyndns2 provider that cannot be reached, then names another address, with nothing of the program faked.

The built program runs on the private desktop and namespace of the end-to-end test, beside a
settings file that names a dyndns2 host on a provider at 127.0.0.1:8245 that does not listen yet.
The first update finds no connection; the provider then starts, and the test sees the host tried
again a minute later, not half an hour. The provider answers with another address than the one
sent, which is not stored; an address change is then sent at once and confirmed.

Usage: dyndns2_retry_e2e.py --binary PATH --service-base URL --close-window PATH --version TEXT
                            [--artifacts DIR]
Exit status: 0 passed, 1 failed, 77 skipped (the namespace or the X server cannot be had here).
"""

import argparse
import os
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "desktop"))

from desktop import Failure, wait_until  # noqa: E402
from dyndns2_e2e import HOST, LOGIN, PASSWORD, PROVIDER, DynDns2EndToEnd  # noqa: E402
from program_on_desktop import (FIRST_ADDRESS, INSIDE_MARK, SECOND_ADDRESS, Network, run_end_to_end,  # noqa: E402
                                run_in_namespace)
from update_service import Reply, UpdateService  # noqa: E402

OTHER_ADDRESS = "198.51.100.99"
# The first retry of a provider that could not be reached comes after a minute; the test allows
# the ticks' second and the program's start around it.
RETRY_SECONDS = 60
RETRY_SLACK = 8
QUIET_SECONDS = 4
TEST_SECONDS = 170


class RetrySteps:
    """The steps that the Linux and the Windows build share; the program's own steps (its start,
    the tray, the window) come from the class beside this one."""

    def write_settings(self, line_end):
        # The host as the user sets it up by hand; the password in the clear is used as it stands.
        lines = ["[%s]" % HOST, "password=" + PASSWORD, "protocol=dyndns2",
                 "server=http://%s:%d" % PROVIDER, "login=" + LOGIN]
        self.write_settings_file(self.settings_before + line_end.join(lines) + line_end)

    def an_unreached_provider_is_tried_again_after_a_minute(self):
        # The attempt writes "lasttried" as it starts; nothing listens, so it ends at once.
        wait_until(10, lambda: self.host_keys().get("lasttried") == FIRST_ADDRESS, "the first attempt")
        failed_at = time.monotonic()
        try:
            self.service = UpdateService(PROVIDER[0], PROVIDER[1],
                                         [Reply("good " + OTHER_ADDRESS), Reply("good " + SECOND_ADDRESS)])
        except OSError as error:
            raise Failure("the scripted provider cannot listen on %s:%d: %s" % (PROVIDER + (error,)))
        arrivals = self.service.wait_for(lambda arrivals: len(arrivals) >= 1, RETRY_SECONDS + RETRY_SLACK)
        if not arrivals:
            raise Failure("the provider was not tried again within %d s" % (RETRY_SECONDS + RETRY_SLACK))
        after = arrivals[0][0] - failed_at
        if after < RETRY_SECONDS - RETRY_SLACK:
            raise Failure("the provider was tried again %.0f s after it could not be reached" % after)
        self.expect_dyndns2_request(1, FIRST_ADDRESS, PASSWORD)

    def another_address_confirms_nothing(self):
        time.sleep(QUIET_SECONDS)
        if "pointsto" in self.host_keys():
            raise Failure("a confirmation of %s was stored for %s" % (OTHER_ADDRESS, FIRST_ADDRESS))
        if len(self.service.requests()) != 1:
            raise Failure("the host was sent again at once after a reply that confirmed nothing")

    def an_address_change_is_sent_at_once(self):
        self.network.point_name_at(SECOND_ADDRESS)
        self.expect_dyndns2_request(2, SECOND_ADDRESS, PASSWORD)
        wait_until(5, lambda: self.host_keys().get("pointsto") == SECOND_ADDRESS, "pointsto " + SECOND_ADDRESS)


class DynDns2RetryEndToEnd(RetrySteps, DynDns2EndToEnd):
    settings_before = ""

    def run(self):
        self.network = Network(self.work, None)
        self.write_settings("\n")
        self.desktop.start()

        self.first_start_asks_the_connection_type()
        self.window_goes_to_the_tray()
        self.an_unreached_provider_is_tried_again_after_a_minute()
        self.another_address_confirms_nothing()
        self.double_click_brings_it_back()
        self.an_address_change_is_sent_at_once()
        self.expect_debug_lines(['Updating Host: "%s"' % HOST,
                                 "   Warning: Login and password sent without encryption (the server is http://)",
                                 "   Connection Failed",
                                 'Updating Host: "%s"' % HOST,
                                 "   Failure: good %s (sent %s)" % (OTHER_ADDRESS, FIRST_ADDRESS),
                                 'Updating Host: "%s"' % HOST, "   Host points to: " + SECOND_ADDRESS])
        self.close_ends_the_program()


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

    return run_end_to_end(lambda work: DynDns2RetryEndToEnd(args, work, "dyndns2-retry-e2e"),
                          "quorvik-dyndns2-retry-e2e-")


if __name__ == "__main__":
    sys.exit(main())
