#!/usr/bin/env python3
"""quorvik.exe under Wine against https providers, exchange after exchange, nothing of it faked.

Run under tests/support/tls/test-authority.py, whose TLS front on 127.0.0.1 puts a secure channel
before the scripted service. A settings file set up by hand gives nine dyndns2 hosts, which the
update cycle takes one after the other, a second apart: two whose provider shows a trusted
certificate, five whose provider shows a certificate that does not hold (from an authority that
nobody trusts, out of date, or for another name: each reason the Debug page names), one more
with the trusted certificate, and one whose server is https://127.0.0.1 with a certificate for that
address. Each exchange ends the secure channel of the one before, so the program must come through
two good exchanges in a row, five refused certificates in a row and two good exchanges after them,
alive, with each good host confirmed and the refused ones never reaching the service.

Usage: quorvik_wine_https_e2e.py --binary quorvik.exe --prefix BOOTED-PREFIX [--artifacts DIR]
Exit status: 0 passed, 1 failed, 77 skipped (no TLS front, no X server or no Wine here).
"""

import argparse
import os
import socket
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "desktop"))

import program_on_desktop as shared  # noqa: E402
from desktop import Failure, Skip, wait_until  # noqa: E402
from update_service import Reply, UpdateService  # noqa: E402
from wine import WinePrefix  # noqa: E402

PASSWORD = "pw"
GOOD_FIRST = ["a1.example", "a2.example"]
REFUSED = ["b%d.example" % number for number in range(1, 6)]
REFUSED_CERTIFICATES = ["untrusted", "expired", "wrong-name", "untrusted", "expired"]
GOOD_AFTER = ["c.example"]
BY_ADDRESS = ["d.example"]
# A second a host, and Wine's start of the program; on a loaded machine a provider that could not be
# reached at the first try (a handshake past its time) is tried again a minute later.
SECONDS = 100


def front_port(kind, backend_port):
    """A port where the test authority's TLS front shows that certificate before the backend."""
    control = int(os.environ["QUORVIK_TLS_FRONT"])
    with socket.create_connection(("127.0.0.1", control), timeout=5) as connection:
        connection.sendall(("%s %d\n" % (kind, backend_port)).encode())
        return int(connection.makefile().readline())


class WineHttps(shared.ProgramOnDesktop):
    def __init__(self, args, work):
        super().__init__(args, work, "wine-https-e2e", "quorvik.exe")
        self.prefix = None

    def run(self):
        # A bare "good", as deSEC answers: it confirms whatever address the program sent, which is
        # the machine's own under Wine.
        self.service = UpdateService("127.0.0.1", 0, [Reply("good")])
        trusted = front_port("trusted", self.service.port)
        refused = [front_port(kind, self.service.port) for kind in REFUSED_CERTIFICATES]
        by_address = front_port("address", self.service.port)
        self.resolve_names()
        servers = {host: "https://service.test:%d" % trusted for host in GOOD_FIRST + GOOD_AFTER}
        servers.update({host: "https://service.test:%d" % port for host, port in zip(REFUSED, refused)})
        servers.update({host: "https://127.0.0.1:%d" % by_address for host in BY_ADDRESS})
        self.write_settings(servers)

        self.desktop.start(tray="openbox")
        self.prefix = WinePrefix(self.args.prefix, os.path.join(self.work, "prefix"))
        self.quorvik = self.processes.start("quorvik", self.prefix.command(self.binary),
                                            self.prefix.env(self.desktop.env), self.log_path)
        confirmed = GOOD_FIRST + GOOD_AFTER + BY_ADDRESS
        requests = self.service.wait_for_request(len(confirmed), SECONDS)
        self.expect_alive("the exchanges")
        if requests is None:
            raise Failure("%d of %d updates reached the service within %d s: %s" % (
                len(self.service.requests()), len(confirmed), SECONDS, self.tried()))
        address = shared.read_settings(self.settings_path)[confirmed[0]].get("lasttried", "")
        for host, request in zip(confirmed, requests):
            query = "hostname=" + host + ("&myip=" + address if address else "")
            if not request.startswith(("GET /nic/update?%s " % query).encode()):
                raise Failure("the update for %s came as %r" % (host, request))
        for host in confirmed:
            wait_until(5, lambda: (self._settings_with(host, "pointsto") or {}).get("pointsto") == address,
                       "%s's confirmed address in the settings file" % host)
        settings = shared.read_settings(self.settings_path)
        for host in REFUSED:
            if settings[host].get("lasttried") != address or "pointsto" in settings[host]:
                raise Failure("%s, whose certificate is refused, stands as %r" % (host, settings[host]))
        # Nothing more: the refused hosts are tried again only later, and nothing reached the
        # service for them.
        if self.service.wait_for_request(len(confirmed) + 1, 3) is not None:
            raise Failure("more requests than confirmed hosts: %r" % self.service.requests())
        self.expect_alive("the last exchange")
        print("%d secure exchanges in a row, %d of them refused certificates" % (
            len(confirmed) + len(REFUSED), len(REFUSED)), flush=True)

    def resolve_names(self):
        # test-authority.py runs this test in a mount namespace of its own: the hosts file bound
        # here is seen by this test and its children alone. The machine's own name is left to the
        # system, so its address is whatever Wine finds for it.
        hosts = os.path.join(self.work, "hosts")
        with open(hosts, "w") as out:
            out.write("127.0.0.1 localhost\n127.0.0.1 service.test\n")
        result = subprocess.run(["mount", "--bind", hosts, "/etc/hosts"], stderr=subprocess.PIPE, timeout=10)
        if result.returncode != 0:
            raise Skip("cannot bind the test's hosts file: " + result.stderr.decode().strip())

    def write_settings(self, servers):
        lines = ["[config]", "connection=1"]
        for host, server in servers.items():
            lines += ["[%s]" % host, "password=" + PASSWORD, "protocol=dyndns2", "server=" + server]
        with open(self.settings_path, "wb") as out:
            out.write(("\r\n".join(lines) + "\r\n").encode())

    def tried(self):
        settings = shared.read_settings(self.settings_path)
        return ", ".join("%s %s" % (host, values.get("lasttried", "untried"))
                         for host, values in settings.items() if host != "config")

    def expect_alive(self, after):
        if self.quorvik.poll() is not None:
            raise Failure("Quorvik ended with status %d during %s" % (self.quorvik.returncode, after))
        with open(self.log_path, errors="replace") as log:
            if "Unhandled" in log.read():
                raise Failure("Wine reports an unhandled exception in Quorvik during " + after)

    def stop(self):
        if self.prefix:
            self.prefix.stop(self.desktop.env)
        super().stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--prefix", required=True, help="the Windows build's booted Wine prefix")
    parser.add_argument("--artifacts", default=os.environ.get("QUORVIK_ARTIFACTS") or tempfile.gettempdir())
    args = parser.parse_args()
    for path in ("binary", "prefix", "artifacts"):
        setattr(args, path, os.path.abspath(getattr(args, path)))
    if "QUORVIK_TLS_FRONT" not in os.environ:
        return shared.skip("needs the TLS front of tests/support/tls/test-authority.py (root)")
    return shared.run_end_to_end(lambda work: WineHttps(args, work), "quorvik-wine-https-e2e-")


if __name__ == "__main__":
    sys.exit(main())
