#!/usr/bin/env python3
"""An https provider that redirects the update down to plain http, with nothing of the program faked.

The built program (quorvik, or quorvik.exe under Wine with --prefix) runs on the private desktop
and namespace of the end-to-end tests beside a settings file that names a dyndns2 host on
https://service.test. In the namespace service.test is 127.0.0.1, and a certificate authority made
for the run is the only one the system trusts; a TLS front with its certificate carries the
program's request to a scripted provider, which answers with a redirect to a plain-http address
of the same host, where a second scripted service would answer "good". The test watches the
update arrive over https, sees that nothing goes to the plain-http address and that the host is
not confirmed, changes the address and sees the same again, and on Linux reads the Debug page.

Usage: https_redirect_e2e.py --binary PATH --version TEXT [--close-window PATH] [--prefix BOOTED-PREFIX]
                             [--artifacts DIR]
Exit status: 0 passed, 1 failed, 77 skipped (the namespace, the X server, Wine or the system's
certificate bundle cannot be had here).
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
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support", "desktop"))

import program_on_desktop as shared  # noqa: E402
from quorvik_e2e import EndToEnd  # noqa: E402
from desktop import Failure  # noqa: E402
from secure_service import SERVICE_NAME, TestAuthority  # noqa: E402
from update_service import Reply, UpdateService  # noqa: E402

TEST_SECONDS = 150
HOST = "alpha"
LOGIN = "acct"
PASSWORD = "pw of alpha"
REFUSED_LINE = "   Failure: Redirect to plain http refused"
# How long the plain-http address is watched for the request that must not come.
QUIET_SECONDS = 3


class RedirectingProvider:
    """The https provider with its redirect, and the plain-http address it points to."""

    def __init__(self, work):
        authority = TestAuthority(work)
        self.plain = UpdateService("127.0.0.1", 0, [Reply("good 192.0.2.10")])
        location = "http://%s:%d/nic/update?hostname=%s" % (SERVICE_NAME, self.plain.port, HOST)
        self.secure = UpdateService("127.0.0.1", 0, [Reply("", status="302 Found", headers=["Location: " + location])])
        self.port = authority.front(self.secure.port)

    def settings(self):
        return ("[config]\r\nconnection=1\r\n[%s]\r\npassword=%s\r\nprotocol=dyndns2\r\nserver=https://%s:%d\r\n"
                "login=%s\r\n" % (HOST, PASSWORD, SERVICE_NAME, self.port, LOGIN))

    def expected_start(self, address):
        credentials = base64.b64encode(("%s:%s" % (LOGIN, PASSWORD)).encode()).decode()
        return ("GET /nic/update?hostname=%s&myip=%s HTTP/1.1\r\nHost: %s:%d\r\nAuthorization: Basic %s\r\n"
                % (HOST, address, SERVICE_NAME, self.port, credentials)).encode()

    def stop(self):
        self.secure.stop()
        self.plain.stop()


class RedirectSteps:
    """The steps both builds share; the class that mixes them in starts the program."""

    secrets = (PASSWORD,)

    def set_up(self):
        self.network = shared.Network(self.work, SERVICE_NAME)
        self.provider = RedirectingProvider(self.work)
        self.write_settings_file(self.provider.settings())

    def redirect_is_refused(self, number, address, seconds):
        requests = self.provider.secure.wait_for_request(number, seconds)
        if not requests:
            raise Failure("update %d did not reach the https provider within %d s" % (number, seconds))
        wanted = self.provider.expected_start(address)
        if not requests[number - 1].startswith(wanted):
            raise Failure("the https provider received\n  %r\nnot a request that starts\n  %r"
                          % (requests[number - 1], wanted))
        time.sleep(QUIET_SECONDS)
        if self.provider.plain.requests():
            raise Failure("the redirect down to plain http was followed: %r" % self.provider.plain.requests())
        if len(self.provider.secure.requests()) != number:
            raise Failure("%d requests reached the https provider, not %d" %
                          (len(self.provider.secure.requests()), number))
        keys = shared.read_settings(self.settings_path).get(HOST, {})
        if "pointsto" in keys:
            raise Failure("the host was confirmed (pointsto=%s) though its provider never was" % keys["pointsto"])
        if self.quorvik.poll() is not None:
            raise Failure("Quorvik ended with status %d after update %d" % (self.quorvik.returncode, number))
        # Under Wine a fault stops the program in Wine's debugger, where it stays a process.
        with open(self.log_path, errors="replace") as log:
            if "Unhandled" in log.read():
                raise Failure("Quorvik faulted during update %d" % number)
        self.shot("refused-%d" % number)

    def both_updates_are_refused(self, first_seconds):
        self.redirect_is_refused(1, shared.FIRST_ADDRESS, first_seconds)
        # A new address is tried at once, over the same road.
        self.network.point_name_at(shared.SECOND_ADDRESS)
        self.redirect_is_refused(2, shared.SECOND_ADDRESS, 10)

    def stop(self):
        super().stop()
        if getattr(self, "provider", None):
            self.provider.stop()


class LinuxRedirect(RedirectSteps, EndToEnd):
    def __init__(self, args, work):
        super().__init__(args, work, "https-redirect-e2e")

    def run(self):
        self.set_up()
        self.desktop.start()
        self.start_program()
        self.window_goes_to_the_tray()
        self.double_click_brings_it_back()
        self.both_updates_are_refused(10)
        self.expect_debug_lines(['Updating Host: "%s"' % HOST, REFUSED_LINE, 'Updating Host: "%s"' % HOST,
                                 REFUSED_LINE])
        self.close_ends_the_program()


def wine_redirect(args, work):
    import quorvik_wine_e2e as wine  # the Windows build's end-to-end test, which it builds on

    class WineRedirect(RedirectSteps, wine.WineEndToEnd):
        def __init__(self, args, work):
            super().__init__(args, work, "https-redirect-wine-e2e")

        def run(self):
            self.set_up()
            self.bring_up_wine()
            # Each update in a run of its own: here the second https exchange of one run ends
            # quorvik.exe (its TLS teardown, which the transport's own tests follow), and this test
            # is about the redirect. Wine's start, its TLS stack's first load included, is slow on
            # a loaded machine.
            self.start_program()
            self.redirect_is_refused(1, shared.FIRST_ADDRESS, 60)
            self.end()
            self.network.point_name_at(shared.SECOND_ADDRESS)
            self.start_program()
            self.redirect_is_refused(2, shared.SECOND_ADDRESS, 60)
            self.end()

        def end(self):
            # Wine's own end of the process, as the desktop test ends its second copy: how the
            # program closes is that test's affair.
            self.quorvik.terminate()
            try:
                self.quorvik.wait(timeout=20)
            except subprocess.TimeoutExpired:
                raise Failure("quorvik.exe did not end on TERM")

    return WineRedirect(args, work)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--version", required=True, help="the program's version, as its User-Agent names it")
    parser.add_argument("--close-window", help="the helper that closes the Linux program's window")
    parser.add_argument("--prefix", help="the Windows build's booted Wine prefix: run quorvik.exe under Wine")
    parser.add_argument("--artifacts", default=os.environ.get("QUORVIK_ARTIFACTS") or tempfile.gettempdir())
    args = parser.parse_args()
    args.readme_pictures = None
    for path in ("binary", "close_window", "prefix", "artifacts"):
        if getattr(args, path):
            setattr(args, path, os.path.abspath(getattr(args, path)))

    if os.environ.get(shared.INSIDE_MARK) != "1":
        if args.prefix and not shutil.which("wine"):
            return shared.skip("Wine is not installed")
        return shared.run_in_namespace(sys.argv[1:], script=__file__, seconds=TEST_SECONDS)

    if args.prefix:
        return shared.run_end_to_end(lambda work: wine_redirect(args, work), "quorvik-https-redirect-wine-e2e-")
    return shared.run_end_to_end(lambda work: LinuxRedirect(args, work), "quorvik-https-redirect-e2e-")


if __name__ == "__main__":
    sys.exit(main())
