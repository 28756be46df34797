#!/usr/bin/env python3
"""A host set up by hand in a Cloudflare zone, with nothing of the program faked.

The built program runs on the private desktop and namespace of the end-to-end test, beside a
settings file that names a Cloudflare host whose API is a scripted stand-in at 127.0.0.1:8246. The
test watches the zone and record look-ups and the change arrive byte for byte and the address be
confirmed; changes the address and sees the change alone go out with the ids found, refused for its
token, and the host held; changes the address again and sees that nothing is sent.

Usage: cloudflare_e2e.py --binary PATH --service-base URL --close-window PATH --version TEXT
                         [--artifacts DIR]
Exit status: 0 passed, 1 failed, 77 skipped (the namespace or the X server cannot be had here).
"""

import argparse
import json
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
from quorvik_e2e import EndToEnd  # noqa: E402
from update_service import Reply, UpdateService  # noqa: E402

THIRD_ADDRESS = "203.0.113.5"
HOST = "home.example.com"
TOKEN = "cf-T0ken_e2e"
API = ("127.0.0.1", 8246)
ZONE_ID = "023e105f4ecef8ad9ca31a8372d0c353"
RECORD_ID = "372e67954025e0ba6aaa6d586b9e0b59"
RECORDS = "/client/v4/zones/%s/dns_records" % ZONE_ID
# How long a host that must not be sent again is watched for a request all the same.
QUIET_SECONDS = 4


def answer(result):
    return json.dumps({"success": True, "errors": [], "messages": [], "result": result})


def record(content):
    return {"id": RECORD_ID, "type": "A", "name": HOST, "content": content, "proxied": True, "ttl": 1}


class CloudflareSteps:
    """The steps that the Linux and the Windows build share; the program's own steps (its start,
    the tray, the window, its close) come from the class beside this one."""

    secrets = (TOKEN,)

    def start_the_api(self):
        refusal = json.dumps({"success": False, "errors": [{"code": 9109, "message": "Invalid access token"}],
                              "messages": [], "result": None})
        self.replies = [Reply(answer([{"id": ZONE_ID, "name": "example.com"}])),
                        Reply(answer([record("198.51.100.1")])),
                        Reply(answer(record(FIRST_ADDRESS))),
                        Reply(refusal, status="401 Unauthorized")]
        try:
            self.service = UpdateService(API[0], API[1], self.replies)
        except OSError as error:
            raise Failure("the scripted API cannot listen on %s:%d: %s" % (API + (error,)))

    def write_settings(self, before, line_end):
        # The host as the user sets it up by hand; the token in the clear is used as it stands.
        lines = ["[%s]" % HOST, "password=" + TOKEN, "protocol=cloudflare", "server=http://%s:%d" % API]
        self.write_settings_file(before + line_end.join(lines) + line_end)

    def expected(self, method, path, body=""):
        lines = ("%s %s HTTP/1.1\r\nHost: %s:%d\r\nAuthorization: Bearer %s\r\nUser-Agent: Quorvik/%s\r\n"
                 "Connection: close\r\n" % (method, path, API[0], API[1], TOKEN, self.args.version))
        if body:
            lines += "Content-Type: application/json\r\nContent-Length: %d\r\n" % len(body)
        return (lines + "\r\n" + body).encode()

    def expect_requests(self, wanted):
        requests = self.service.wait_for_request(len(wanted), 10)
        if requests is None:
            raise Failure("%d of %d requests reached the API" % (len(self.service.requests()), len(wanted)))
        for number, (got, want) in enumerate(zip(requests, wanted), 1):
            if got != want:
                raise Failure("request %d was\n  %r\nnot\n  %r" % (number, got, want))

    def host_keys(self):
        return read_settings(self.settings_path).get(HOST, {})

    def change(self, address):
        return self.expected("PATCH", "%s/%s" % (RECORDS, RECORD_ID), '{"content":"%s"}' % address)

    def the_update_is_confirmed(self):
        self.first_three = [self.expected("GET", "/client/v4/zones?name=example.com"),
                            self.expected("GET", RECORDS + "?type=A&name=" + HOST), self.change(FIRST_ADDRESS)]
        self.expect_requests(self.first_three)
        wait_until(5, lambda: self.host_keys().get("pointsto") == FIRST_ADDRESS, "pointsto " + FIRST_ADDRESS)

    def a_refused_token_holds_the_host_across_an_address_change(self):
        self.network.point_name_at(SECOND_ADDRESS)
        # The ids found are kept: the change alone goes out.
        self.expect_requests(self.first_three + [self.change(SECOND_ADDRESS)])
        wait_until(5, lambda: self.host_keys().get("refused", "") != "", "the host to be held")
        if self.host_keys().get("pointsto") != FIRST_ADDRESS:
            raise Failure("after the refusal pointsto is %r, not %r" % (self.host_keys().get("pointsto"),
                                                                      FIRST_ADDRESS))
        self.desktop.click(self.window, *self.first_status_host)
        self.expect_light("red")
        self.network.point_name_at(THIRD_ADDRESS)
        self.expect_field(self.current_address_field, THIRD_ADDRESS, "Current IP Address")
        time.sleep(QUIET_SECONDS)
        if len(self.service.requests()) != 4:
            raise Failure("a host whose token was refused was sent again after the address changed")
        self.shot("held")


class CloudflareEndToEnd(CloudflareSteps, EndToEnd):
    def run(self):
        self.network = Network(self.work, None)
        self.start_the_api()
        self.write_settings("", "\n")
        self.desktop.start()

        self.first_start_asks_the_connection_type()
        self.window_goes_to_the_tray()
        self.the_update_is_confirmed()
        self.double_click_brings_it_back()
        self.a_refused_token_holds_the_host_across_an_address_change()
        self.expect_debug_lines(['Updating Host: "%s"' % HOST,
                                 "   Warning: Token sent without encryption (the server is http://)",
                                 "   Host points to: " + FIRST_ADDRESS,
                                 'Updating Host: "%s"' % HOST, "   Invalid Password"])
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
        return run_in_namespace(sys.argv[1:], script=__file__)

    return run_end_to_end(lambda work: CloudflareEndToEnd(args, work, "cloudflare-e2e"), "quorvik-cloudflare-e2e-")


if __name__ == "__main__":
    sys.exit(main())
