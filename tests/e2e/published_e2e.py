#!/usr/bin/env python3
"""Two hosts set up with verify=1, each on a dyndns2 provider of its own, with nothing of the
program faked: the zone's name servers listen at two loopback addresses, found through the
namespace's resolv.conf, and are either the DNS stand-in (tests/support/dns) or BIND 9's named
(--dns bind: a primary changed with nsupdate, and a secondary that follows it). One provider puts
the address into the zone as it answers "good"; the other answers "good" and changes nothing. The
first host is published within seconds and stays green; the second, with the hour shortened to 20
seconds, is shown not published, turns red and is sent once more, once.

Usage: published_e2e.py --binary PATH --service-base URL --close-window PATH [--dns standin|bind]
                        [--artifacts DIR]
Exit status: 0 passed, 1 failed, 77 skipped (the namespace, the X server or named cannot be had
here).
"""

import argparse
import http.server
import os
import re
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support", "desktop"))

from desktop import Failure, Skip, wait_until  # noqa: E402
from published_zones import OLD_ADDRESS, RESOLVER, SERVERS, ZONES  # noqa: E402
from quorvik_e2e import (FIRST_ADDRESS, FIRST_STATUS_HOST, INSIDE_MARK, LST_DEBUG, EndToEnd, Network,  # noqa: E402
                         run_end_to_end, run_in_namespace)

PUBLISHING = ("alpha.example.test", 8245)  # its provider puts the address into the zone
STALE = ("beta.example.test", 8246)  # its provider says good and changes nothing
GIVE_UP_SECONDS = 20


class Provider(http.server.ThreadingHTTPServer):
    """A dyndns2 provider on 127.0.0.1 that answers "good" to every update, and with `zone`
    puts the address into the zone before it answers."""

    def __init__(self, port, zone=None):
        self.zone = zone
        self.requests = []
        self.received = []  # time.time() of each update as it came in
        self.lock = threading.Lock()
        super().__init__(("127.0.0.1", port), ProviderHandler)
        threading.Thread(target=self.serve_forever, daemon=True).start()

    def count(self):
        with self.lock:
            return len(self.requests)


class ProviderHandler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):  # noqa: N802 - the name http.server calls
        query = urllib.parse.parse_qs(urllib.parse.urlparse(self.path).query)
        host, address = query.get("hostname", [""])[0], query.get("myip", [""])[0]
        with self.server.lock:
            self.server.requests.append(self.path)
            self.server.received.append(time.time())
            if self.server.zone:
                self.server.zone.publish(host, address)
        body = ("good " + address).encode()
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class PublishedSteps:
    """What the Linux and the Windows build's tests share: the zone's name servers (the kind that
    --dns names), the two providers, the settings file, and what a user sees of each host."""

    settings_before = ""
    line_end = "\n"

    def start_providers_and_dns(self):
        self.start_dns()
        self.providers = [Provider(PUBLISHING[1], self.zone), Provider(STALE[1])]
        lines = []
        for host, port in (PUBLISHING, STALE):
            lines += ["[%s]" % host, "password=pw", "protocol=dyndns2", "server=http://127.0.0.1:%d" % port,
                      "verify=1"]
        with os.fdopen(os.open(self.settings_path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600), "w",
                       newline="") as out:
            out.write(self.settings_before + self.line_end.join(lines) + self.line_end)

    def start_dns(self):
        """The zone's name servers and the resolver, which resolv.conf names."""
        for name, text in (("resolv.conf", "nameserver %s\noptions timeout:2 attempts:1\n" % RESOLVER),
                           ("nsswitch.conf", "hosts: files dns\n")):
            path = os.path.join(self.work, name)
            with open(path, "w") as out:
                out.write(text)
            result = subprocess.run(["mount", "--bind", path, "/etc/" + name], stderr=subprocess.PIPE, timeout=10)
            if result.returncode != 0:
                raise Skip("cannot bind /etc/%s in the namespace: %s" % (name, result.stderr.decode().strip()))
        self.zone = ZONES[self.args.dns](self.work, [PUBLISHING[0], STALE[0]])

    def asked(self, host):
        """The questions that reached the zone's servers for the host."""
        return self.zone.asked(host)

    def report_how_long_publishing_took(self):
        """Only printed: how long the program took to see every server agree is a figure to
        read, not a bound to assert on a shared machine."""
        if hasattr(self.zone, "questions_since"):
            print("what named did since the first provider was sent its update:", flush=True)
            for line in self.zone.questions_since(self.providers[0].received[0]):
                print("  " + line, flush=True)

    def select_status_host(self, index):
        self.desktop.click(self.window, *self.first_status_host)
        for _ in range(index):
            self.desktop.key(self.window, "Down")

    def both_hosts_are_confirmed_and_their_servers_asked(self):
        wait_until(15, lambda: [p.count() for p in self.providers] == [1, 1], "both hosts to be updated")
        for host, _ in (PUBLISHING, STALE):
            wait_until(15, lambda: len(self.asked(host)) >= len(SERVERS), "both name servers to be asked for " + host)
        self.report_how_long_publishing_took()
        self.select_status_host(0)
        self.expect_light("green")
        self.shot("published")

    def the_stale_host_turns_red_and_is_sent_once_more(self):
        wait_until(GIVE_UP_SECONDS + 20, lambda: self.providers[1].count() == 2, "the second host to be sent once more")
        self.select_status_host(1)
        self.expect_light("red")
        self.shot("not-published")
        time.sleep(4)
        if self.providers[1].count() != 2 or self.providers[0].count() != 1:
            raise Failure("updates sent: %d to the first provider, %d to the second, not 1 and 2"
                          % (self.providers[0].count(), self.providers[1].count()))
        self.expect_light("red")
        self.select_status_host(0)
        self.expect_light("green")
        if len(self.asked(PUBLISHING[0])) != len(SERVERS):
            raise Failure("the published host's servers were asked again: %r" % self.asked(PUBLISHING[0]))

    def stop_providers_and_dns(self):
        for provider in getattr(self, "providers", []):
            provider.shutdown()
        if getattr(self, "zone", None):
            self.zone.stop()
            if hasattr(self.zone, "keep_logs"):
                self.zone.keep_logs(self.artifacts)


class PublishedEndToEnd(PublishedSteps, EndToEnd):
    first_status_host = FIRST_STATUS_HOST

    def run(self):
        self.network = Network(self.work, None)
        self.start_providers_and_dns()
        self.desktop.start()
        # The program's environment is the desktop's.
        self.desktop.env["QUORVIK_TEST_PUBLISHED_GIVE_UP"] = str(GIVE_UP_SECONDS)

        self.first_start_asks_the_connection_type()
        self.window_goes_to_the_tray()
        self.double_click_brings_it_back()
        self.both_hosts_are_confirmed_and_their_servers_asked()
        self.the_publishing_host_is_published_at_the_first_look()
        self.the_stale_host_turns_red_and_is_sent_once_more()
        self.the_stale_host_is_shown_not_published()
        self.close_ends_the_program()

    def debug_lines(self, most=40):
        self.open_page("Debug")
        self.desktop.click(self.window, *LST_DEBUG)
        lines = []
        keys = ["Home"]
        for _ in range(most):
            line = self.desktop.copied_text(self.window, *keys, "ctrl+c")
            if line is None or (lines and line == lines[-1] and keys == ["Down"]):
                break
            lines.append(line)
            keys = ["Down"]
        self.open_page("Status")
        return lines

    def line_like(self, pattern, what):
        lines = self.debug_lines()
        found = [line for line in lines if re.fullmatch(pattern, line)]
        if not found:
            raise Failure("no line for %s; the Debug page shows %r" % (what, lines))
        return found[0]

    def the_publishing_host_is_published_at_the_first_look(self):
        line = self.line_like(
            r'   Published: %s for "%s" after ([0-9]+) seconds?' % (re.escape(FIRST_ADDRESS), PUBLISHING[0]),
            "the first host's publication")
        # At the first look, which asks one question a second: not at the next, 10 seconds after it.
        if int(re.search(r"after ([0-9]+)", line).group(1)) >= 10:
            raise Failure("not published at the first look: %r" % line)

    def the_stale_host_is_shown_not_published(self):
        disagreeing = ", ".join("%s (%s) answers %s" % (name, address, OLD_ADDRESS) for name, address in SERVERS)
        self.line_like(r'   Not Published: %s for "%s" after [0-9]+ seconds: %s'
                       % (re.escape(FIRST_ADDRESS), STALE[0], re.escape(disagreeing)),
                       "the second host's servers that disagree")

    def stop(self):
        self.stop_providers_and_dns()
        super().stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--service-base", required=True)
    parser.add_argument("--close-window", required=True)
    parser.add_argument("--dns", choices=sorted(ZONES), default="standin", help="what serves the zone")
    parser.add_argument("--artifacts", default=os.environ.get("QUORVIK_ARTIFACTS") or tempfile.gettempdir())
    args = parser.parse_args()
    args.readme_pictures = None
    for path in ("binary", "close_window", "artifacts"):
        setattr(args, path, os.path.abspath(getattr(args, path)))

    if os.environ.get(INSIDE_MARK) != "1":
        return run_in_namespace(sys.argv[1:], script=__file__)

    name = "published-e2e" if args.dns == "standin" else "published-%s-e2e" % args.dns
    return run_end_to_end(lambda work: PublishedEndToEnd(args, work, name), "quorvik-%s-" % name)


if __name__ == "__main__":
    sys.exit(main())
