#!/usr/bin/env python3
"""The system's name-server calls against the DNS stand-in, in a network and mount namespace of
the test's own (root): the zone's name servers found through the system's resolver, which the
namespace's resolv.conf points at the stand-in, and each server asked directly, without recursion.

Usage: name_server_calls_test.py --probe PROGRAM [--wine-run SCRIPT]
Exit status: 0 passed, 1 failed, 77 skipped (no namespace can be had here).
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
INSIDE_MARK = "QUORVIK_NAME_SERVER_TEST_INSIDE"
NAMESPACE = ["unshare", "--mount", "--net", "--fork", "--kill-child"]
ZONE = "example.test"
RESOLVER = "127.0.0.20"
SERVERS = [("ns1.example.test", "127.0.0.21"), ("ns2.example.test", "127.0.0.22"),
           ("ns3.example.test", "127.0.0.23")]
RECORDS = {
    "servers": {
        "127.0.0.21": {"alpha.example.test": {"A": ["10.0.0.7"], "AAAA": ["2001:db8::7"]}},
        "127.0.0.22": {"alpha.example.test": {"A": ["10.0.0.6"]}},
    },
    "silent": ["127.0.0.23"],
}
# Each question, and the line the probe must print for it.
STEPS = [
    (["find", "alpha.example.test"],
     "zone=example.test servers=ns1.example.test@127.0.0.21,ns2.example.test@127.0.0.22,"
     "ns3.example.test@127.0.0.23"),
    (["ask", "127.0.0.21", "alpha.example.test", "A"], "answered=1 addresses=10.0.0.7"),
    (["ask", "127.0.0.22", "alpha.example.test", "A"], "answered=1 addresses=10.0.0.6"),
    (["ask", "127.0.0.21", "alpha.example.test", "AAAA"], "answered=1 addresses=2001:db8::7"),
    (["ask", "127.0.0.21", "nothing.example.test", "A"], "answered=1 addresses="),
    (["ask", "127.0.0.23", "alpha.example.test", "A"], "answered=0 addresses="),
    (["ask", "127.0.0.21", "elsewhere.org", "A"], "answered=0 addresses="),
    # After direct questions the system's resolver still asks where resolv.conf says.
    (["find", "alpha.example.test"],
     "zone=example.test servers=ns1.example.test@127.0.0.21,ns2.example.test@127.0.0.22,"
     "ns3.example.test@127.0.0.23"),
    (["ask", "127.0.0.21", "alpha.example.test", "A"], "answered=1 addresses=10.0.0.7"),
    (["find", "elsewhere.org"], "zone= servers="),
]


def skip(reason):
    print("SKIP: " + reason, flush=True)
    return 77


def outside(argv):
    if not shutil.which("unshare"):
        return skip("unshare is not installed")
    probe = subprocess.run(NAMESPACE + ["true"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=20)
    if probe.returncode != 0:
        return skip("cannot make a private mount and network namespace here: "
                    + probe.stdout.decode(errors="replace").strip())
    env = dict(os.environ, **{INSIDE_MARK: "1"})
    command = ["timeout", "--kill-after=5", "150"] + NAMESPACE + ["--", sys.executable, os.path.abspath(__file__)]
    status = subprocess.run(command + argv, env=env).returncode
    if status == 124:
        print("FAIL: the test did not finish within 150 s", flush=True)
        return 1
    return status


def bind(source, target):
    result = subprocess.run(["mount", "--bind", source, target], stderr=subprocess.PIPE, timeout=10)
    if result.returncode != 0:
        raise RuntimeError("cannot bind %s: %s" % (target, result.stderr.decode().strip()))


def start_stand_in(work):
    """The DNS stand-in for ZONE, with resolv.conf and nsswitch.conf pointing at it."""
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True, timeout=10)
    with open(os.path.join(work, "resolv.conf"), "w") as out:
        out.write("nameserver %s\noptions timeout:2 attempts:1\n" % RESOLVER)
    with open(os.path.join(work, "nsswitch.conf"), "w") as out:
        out.write("hosts: files dns\n")
    with open(os.path.join(work, "hosts"), "w") as out:
        out.write("127.0.0.1 localhost\n")
    for name in ("resolv.conf", "nsswitch.conf", "hosts"):
        bind(os.path.join(work, name), "/etc/" + name)
    records = os.path.join(work, "records.json")
    with open(records, "w") as out:
        json.dump(RECORDS, out)
    log = os.path.join(work, "questions.log")
    command = ["/usr/bin/python3", os.path.join(HERE, "dns_standin.py"), "--zone", ZONE, "--resolver", RESOLVER,
               "--records", records, "--log", log]
    for name, address in SERVERS:
        command += ["--server", "%s=%s" % (name, address)]
    stand_in = subprocess.Popen(command, stdout=subprocess.PIPE)
    if stand_in.stdout.readline().strip() != b"listening":
        raise RuntimeError("the DNS stand-in did not start")
    return stand_in, log


def inside(args):
    work = tempfile.mkdtemp(prefix="quorvik-ns-")
    try:
        stand_in, log = start_stand_in(work)
    except (RuntimeError, subprocess.SubprocessError, OSError) as error:
        return skip("cannot set the namespace up: %s" % error)
    failures = 0
    try:
        argv = [word for step, _ in STEPS for word in step]
        command = ([args.wine_run, args.probe] if args.wine_run else [args.probe]) + argv
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        lines = result.stdout.decode(errors="replace").replace("\r", "").splitlines()
        lines = [line for line in lines if line.startswith(("zone=", "answered=", "no answer"))]
        for (step, expected), line in zip(STEPS, lines + [""] * len(STEPS)):
            if line != expected:
                print("FAIL: %s: expected %r, got %r" % (" ".join(step), expected, line), flush=True)
                failures += 1
        with open(log) as f:
            questions = f.read().splitlines()
        direct = [q for q in questions if not q.startswith(RESOLVER + " ")]
        through = [q for q in questions if q.startswith(RESOLVER + " ")]
        # Wine's dnsapi sends the recursion bit whatever DNS_QUERY_NO_RECURSION says (Windows
        # itself clears it); an authoritative server answers for its zone either way.
        recursion_asked = any(not q.endswith("rd=0") for q in direct)
        if not direct or (recursion_asked and not args.wine_run):
            print("FAIL: a server was asked with recursion, or none was asked: %s" % direct, flush=True)
            failures += 1
        # Both zone look-ups, the one after the direct questions too, went to the system's resolver.
        if sum(1 for q in through if q.endswith(" example.test NS rd=1")) != 2 or any(" NS " in q for q in direct):
            print("FAIL: the NS records were not asked of the system's resolver alone: %s" % questions, flush=True)
            failures += 1
        if failures:
            print("probe's output:\n" + result.stdout.decode(errors="replace") + result.stderr.decode(errors="replace"))
            print("questions:\n" + "\n".join(questions), flush=True)
    finally:
        stand_in.kill()
        stand_in.wait()
        shutil.rmtree(work, ignore_errors=True)
    print("PASS" if failures == 0 else "FAILED: %d" % failures, flush=True)
    return 0 if failures == 0 else 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    parser.add_argument("--wine-run", default="")
    args = parser.parse_args()
    if os.environ.get(INSIDE_MARK) != "1":
        return outside(sys.argv[1:])
    return inside(args)


if __name__ == "__main__":
    sys.exit(main())
