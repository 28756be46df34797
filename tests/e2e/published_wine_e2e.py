#!/usr/bin/env python3
"""The Windows build with two hosts set up with verify=1: the Linux build's steps
(published_e2e.py) with quorvik.exe under Wine, whose DnsQuery_A asks the same name servers: the
DNS stand-in, or BIND 9's named with --dns bind. The host whose provider puts the address into the
zone stays green and its servers are asked once; the other, with the hour shortened to 20 seconds,
turns red and is sent once more, once.

Usage: published_wine_e2e.py --binary quorvik.exe --prefix BOOTED-PREFIX [--dns standin|bind]
                             [--artifacts DIR]
Exit status: 0 passed, 1 failed, 77 skipped (the namespace, the X server, Wine or named cannot be
had here).
"""

import argparse
import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import quorvik_e2e as linux  # noqa: E402
from published_e2e import GIVE_UP_SECONDS, PublishedSteps  # noqa: E402
from published_zones import ZONES  # noqa: E402
from quorvik_wine_e2e import FIRST_STATUS_HOST, WineEndToEnd  # noqa: E402
from wine import WinePrefix  # noqa: E402

TEST_SECONDS = 150


class WinePublishedEndToEnd(PublishedSteps, WineEndToEnd):
    # The connection type is set, so that the program starts without its question.
    settings_before = "[config]\r\nconnection=1\r\n"
    line_end = "\r\n"
    first_status_host = FIRST_STATUS_HOST

    def __init__(self, args, work):
        name = "published-wine-e2e" if args.dns == "standin" else "published-wine-%s-e2e" % args.dns
        linux.ProgramOnDesktop.__init__(self, args, work, name, "quorvik.exe")
        self.prefix = None

    def run(self):
        self.network = linux.Network(self.work, None)
        self.start_providers_and_dns()
        self.desktop.start(tray="openbox")
        self.desktop.env["QUORVIK_TEST_PUBLISHED_GIVE_UP"] = str(GIVE_UP_SECONDS)
        self.prefix = WinePrefix(self.args.prefix, os.path.join(self.work, "prefix"))
        self.resolve_through_the_prefixs_hosts_file()
        self.quorvik = self.processes.start("quorvik", self.prefix.command(self.binary),
                                            self.prefix.env(self.desktop.env), self.log_path)
        self.window_goes_to_the_tray()
        self.double_click_brings_it_back()
        self.both_hosts_are_confirmed_and_their_servers_asked()
        self.the_stale_host_turns_red_and_is_sent_once_more()
        self.close_ends_the_program()

    def stop(self):
        self.stop_providers_and_dns()
        super().stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--prefix", required=True, help="the Windows build's booted Wine prefix")
    parser.add_argument("--dns", choices=sorted(ZONES), default="standin", help="what serves the zone")
    parser.add_argument("--artifacts", default=os.environ.get("QUORVIK_ARTIFACTS") or tempfile.gettempdir())
    args = parser.parse_args()
    for path in ("binary", "prefix", "artifacts"):
        setattr(args, path, os.path.abspath(getattr(args, path)))

    if os.environ.get(linux.INSIDE_MARK) != "1":
        if not shutil.which("wine"):
            return linux.skip("Wine is not installed")
        return linux.run_in_namespace(sys.argv[1:], script=__file__, seconds=TEST_SECONDS)

    return linux.run_end_to_end(lambda work: WinePublishedEndToEnd(args, work), "quorvik-published-wine-e2e-")


if __name__ == "__main__":
    sys.exit(main())
