#!/usr/bin/env python3
"""How soon an address change reaches the update service: the real quorvik (one host, up to date)
against a service on 127.0.0.1 that notes when each request arrives.

Run by run.sh inside its private network, host-name and mount namespaces, on its desktop. Two
kinds of change, each COUNT times at moments out of step with the one-second tick, each more than
two seconds after the last one was answered: a change that comes within the second after an
answer (a second that ends on the one-second beat, so 0.95 to 1.95 s) waits for it to end or for
the next tick, and this measures the answer to a change that comes alone:
  hosts: /etc/hosts rewritten in place, the machine's name given a new address;
  veth:  the name resolving to loopback only, so that the interfaces' addresses stand in, an
         address moved on a veth interface (removed and another added in one ip -batch).
The time runs from just before the change is made to the request's arrival. Prints one
"latency KIND MS ADDRESS" line per change and "requests TOTAL DUPLICATES EMPTY" at the end.

Usage: latency.py --program PATH --service PROGRAM --service-base URL --name HOST-NAME [--changes COUNT]
(PROGRAM: the build's tests/support/service/scripted_http_service)
"""

import argparse
import os
import random
import subprocess
import sys
import time
import urllib.parse

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))

from update_service import Reply, UpdateService, page  # noqa: E402

HOSTS = "/etc/hosts"
WAIT_SECONDS = 3.0


def ip_address_of(request):
    """The IPAddress value of an update request's bytes; "?" when it has none."""
    words = request.split(b" ", 2)
    target = words[1].decode("latin-1") if len(words) > 2 else ""
    query = urllib.parse.parse_qs(urllib.parse.urlsplit(target).query, keep_blank_values=True)
    return query.get("IPAddress", ["?"])[0]


def wait_for(service, address, since):
    """When the first request for `address` since `since` arrived, or None after WAIT_SECONDS."""
    def arrived(arrivals):
        return [at for at, request in arrivals if at >= since and ip_address_of(request) == address]

    found = service.wait_for(lambda arrivals: arrived(arrivals), WAIT_SECONDS)
    return arrived(found)[0] if found else None


def write_hosts(service_host, name=None, address=None):
    # In place: the same file (a bind mount here), written over and cut to length, then closed; never
    # truncated first, so that a tick never reads it empty.
    text = "127.0.0.1 localhost %s\n" % service_host
    if name:
        text += "%s %s\n" % (address, name)
    data = text.encode()
    fd = os.open(HOSTS, os.O_WRONLY)
    try:
        os.write(fd, data)
        os.ftruncate(fd, len(data))
    finally:
        os.close(fd)


def ip_batch(commands):
    subprocess.run(["ip", "-batch", "-"], input="".join(c + "\n" for c in commands).encode(), check=True)


def measure(service, kind, address, change):
    time.sleep(2 + random.uniform(0.25, 0.85))  # the quiet second over, then out of step with the tick
    start = time.monotonic()
    change()
    arrived = wait_for(service, address, start)
    if arrived is None:
        print("latency %s none %s" % (kind, address), flush=True)
    else:
        print("latency %s %.1f %s" % (kind, (arrived - start) * 1000, address), flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--service", required=True)
    parser.add_argument("--service-base", required=True)
    parser.add_argument("--name", required=True)
    parser.add_argument("--changes", type=int, default=10)
    args = parser.parse_args()
    base = urllib.parse.urlsplit(args.service_base)
    service_host = base.hostname
    service = UpdateService("127.0.0.1", base.port or 80, [Reply(page("1015"))], program=args.service)
    write_hosts(service_host, args.name, "10.0.0.7")
    program = subprocess.Popen([args.program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(3)  # started, its first ticks done: the host is up to date for 10.0.0.7
        for i in range(1, args.changes + 1):
            address = "10.0.1.%d" % i
            measure(service, "hosts", address, lambda: write_hosts(service_host, args.name, address))

        # The name resolves to loopback only now: the interfaces that are up stand in.
        ip_batch(["link add veth0 type veth peer name veth1", "link set veth0 up", "link set veth1 up",
                  "address add 10.0.2.1/24 dev veth0"])
        write_hosts(service_host, args.name, "127.0.1.1")
        wait_for(service, "10.0.2.1", 0)
        for i in range(2, args.changes + 2):
            old, new = "10.0.2.%d/24" % (i - 1), "10.0.2.%d/24" % i
            measure(service, "veth", new.split("/")[0],
                    lambda: ip_batch(["address del %s dev veth0" % old, "address add %s dev veth0" % new]))
        time.sleep(1.5)  # any late or repeated request would come now
    finally:
        program.terminate()
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            program.kill()
        service.stop()
    values = [ip_address_of(request) for request in service.requests()]
    duplicates = len(values) - len(set(values))
    print("requests %d %d %d" % (len(values), duplicates, values.count("")), flush=True)


if __name__ == "__main__":
    sys.exit(main())
