"""The DNS side of the published checks' end-to-end tests: a zone whose two name servers listen on
loopback addresses, and a resolver that names them, which the namespace's resolv.conf points at.
Two kinds, which the tests choose with --dns:
- "standin": the DNS stand-in (tests/support/dns, dnspython), whose servers answer from a records
  file that a provider rewrites;
- "bind": BIND 9's named, a primary that a provider changes with nsupdate and a secondary that
  follows it by NOTIFY and IXFR, as a provider's own name servers do, and a resolving view that
  finds the zone through them.
Each kind starts in the test's namespace, with files of its own in the test's work folder, and
offers publish(host, address), asked(host) (the questions for the host's A record that reached the
zone's servers, one line each) and stop().
"""

import datetime
import json
import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support", "desktop"))

from desktop import Failure, Skip, dying_with_us  # noqa: E402

ZONE = "example.test"
RESOLVER = "127.0.0.20"
SERVERS = [("ns1.example.test", "127.0.0.21"), ("ns2.example.test", "127.0.0.22")]
OLD_ADDRESS = "10.0.0.1"
# named is in the system's folders, which a user's PATH may leave out.
SYSTEM_PATH = os.environ.get("PATH", "") + ":/usr/sbin:/sbin"


class StandInZone:
    """The DNS stand-in as the zone's servers and the resolver, all in one process."""

    def __init__(self, work, hosts):
        self.hosts = hosts
        self.records = os.path.join(work, "records.json")
        self.write_records({})
        self.questions_log = os.path.join(work, "questions.log")
        command = ["/usr/bin/python3", os.path.join(HERE, "..", "support", "dns", "dns_standin.py"),
                   "--zone", ZONE, "--resolver", RESOLVER, "--records", self.records, "--log", self.questions_log]
        for name, address in SERVERS:
            command += ["--server", "%s=%s" % (name, address)]
        self.dns = subprocess.Popen(command, stdout=subprocess.PIPE)
        if self.dns.stdout.readline().strip() != b"listening":
            raise Failure("the DNS stand-in did not start")

    def publish(self, host, address):
        self.write_records({host: address})

    def write_records(self, changes):
        """The A records that both name servers hold, with `changes` made; replaced whole, so that
        the stand-in never reads half a file."""
        held = {host: OLD_ADDRESS for host in self.hosts}
        if os.path.exists(self.records):
            with open(self.records) as f:
                held = {name: records["A"][0]
                        for name, records in json.load(f)["servers"][SERVERS[0][1]].items()}
        held.update(changes)
        zone = {name: {"A": [address]} for name, address in held.items()}
        with open(self.records + ".new", "w") as out:
            json.dump({"servers": {address: zone for _, address in SERVERS}}, out)
        os.replace(self.records + ".new", self.records)

    def asked(self, host):
        if not os.path.exists(self.questions_log):
            return []
        with open(self.questions_log) as log:
            return [line for line in log.read().splitlines()
                    if not line.startswith(RESOLVER + " ") and " %s A " % host in line]

    def stop(self):
        self.dns.kill()
        self.dns.wait()


NAMED_CONF = """
options {
    directory "%(work)s";
    pid-file none;
    session-keyfile none;
    listen-on port 53 { %(resolver)s; %(primary)s; %(secondary)s; };
    listen-on-v6 { none; };
    dnssec-validation no;
    querylog yes;
};
controls { };
logging {
    channel questions { file "%(work)s/questions.log"; print-time yes; };
    channel named { file "%(work)s/named.log"; print-time yes; severity info; };
    category queries { questions; };
    category default { named; };
};
view "primary" {
    match-destinations { %(primary)s; };
    recursion no;
    zone "%(zone)s" {
        type primary;
        file "%(work)s/primary.zone";
        allow-update { 127.0.0.0/8; };
        notify explicit;
        also-notify { %(secondary)s; };
        notify-source %(primary)s;
        // Told at once: named would otherwise hold a NOTIFY up to 5 s after the one before,
        // which it sends as it starts, and the secondary would lag the first update by as long.
        notify-delay 0;
    };
};
view "secondary" {
    match-destinations { %(secondary)s; };
    recursion no;
    zone "%(zone)s" {
        type secondary;
        primaries { %(primary)s; };
        file "%(work)s/secondary.zone";
        transfer-source %(secondary)s;
    };
};
// What the namespace's resolv.conf names: a resolver that knows the zone only through its servers.
view "resolver" {
    match-destinations { %(resolver)s; };
    recursion yes;
    // The whole question to the servers, so that only the program asks them for a host's A record.
    qname-minimization off;
    zone "%(zone)s" { type static-stub; server-addresses { %(primary)s; %(secondary)s; }; };
};
"""


class BindZone:
    """One named with three views, each matched by the loopback address it is asked at: the
    primary, the secondary, and the resolver."""

    def __init__(self, work, hosts):
        self.work = work
        self.named = shutil.which("named", path=SYSTEM_PATH)
        self.nsupdate = shutil.which("nsupdate", path=SYSTEM_PATH)
        if not self.named or not self.nsupdate or not shutil.which("dig"):
            raise Skip("named, nsupdate or dig is not installed (Debian's bind9 and bind9-dnsutils)")
        # named listens only on addresses that an interface holds.
        for address in [RESOLVER] + [address for _, address in SERVERS]:
            result = subprocess.run(["ip", "address", "add", address + "/32", "dev", "lo"], stderr=subprocess.PIPE,
                                    timeout=10)
            if result.returncode != 0:
                raise Skip("cannot add %s to the loopback: %s" % (address, result.stderr.decode().strip()))
        self.write_zone(hosts)
        conf = os.path.join(work, "named.conf")
        with open(conf, "w") as out:
            out.write(NAMED_CONF % {"work": work, "zone": ZONE, "resolver": RESOLVER, "primary": SERVERS[0][1],
                                    "secondary": SERVERS[1][1]})
        self.log_path = os.path.join(work, "named.log")
        self.questions_log = os.path.join(work, "questions.log")
        self.errors_path = os.path.join(work, "named.stderr")
        with open(self.errors_path, "w") as errors:
            # In the foreground, so that it ends with the test; as root, who owns the work folder.
            self.process = subprocess.Popen(dying_with_us([self.named, "-c", conf, "-f", "-u", "root"]),
                                            stdout=subprocess.DEVNULL, stderr=errors)
        self.wait_for_both_servers()

    def write_zone(self, hosts):
        lines = ["$TTL 60",
                 "@ IN SOA %s. hostmaster.%s. 1 3600 600 86400 60" % (SERVERS[0][0], ZONE)]
        lines += ["@ IN NS %s." % name for name, _ in SERVERS]
        lines += ["%s. IN A %s" % (name, address) for name, address in SERVERS]
        lines += ["%s. IN A %s" % (host, OLD_ADDRESS) for host in hosts]
        with open(os.path.join(self.work, "primary.zone"), "w") as out:
            out.write("\n".join(lines) + "\n")

    def wait_for_both_servers(self):
        """Until the primary serves the zone and the secondary has its first copy."""
        deadline = time.monotonic() + 15
        for _, address in SERVERS:
            while self.dig(address, ZONE, "SOA") == "":
                if self.process.poll() is not None or time.monotonic() > deadline:
                    raise Failure("named did not serve %s at %s: %s" % (ZONE, address, self.named_log_tail()))
                time.sleep(0.1)

    def dig(self, address, name, kind):
        result = subprocess.run(["dig", "+short", "+norecurse", "+time=1", "+tries=1", "@" + address, name, kind],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=10)
        return result.stdout.decode().strip() if result.returncode == 0 else ""

    def named_log_tail(self):
        """named writes what stops it reading its configuration to stderr, the rest to its log."""
        lines = []
        for path in (self.errors_path, self.log_path):
            if os.path.exists(path):
                with open(path, errors="replace") as log:
                    lines += log.read().splitlines()[-8:]
        return " | ".join(lines)

    def publish(self, host, address):
        """What a provider's back end does when it answers good: change the primary, which tells
        the secondary, and answer without waiting for the secondary to follow."""
        commands = "server %s\nzone %s\nupdate delete %s A\nupdate add %s 60 A %s\nsend\n" % (
            SERVERS[0][1], ZONE, host, host, address)
        result = subprocess.run([self.nsupdate], input=commands.encode(), stderr=subprocess.PIPE, timeout=10)
        if result.returncode != 0:
            raise Failure("nsupdate failed: " + result.stderr.decode().strip())

    def asked(self, host):
        """Lines such as `... view secondary: query: alpha.example.test IN A -E(0)K (127.0.0.22)`."""
        if not os.path.exists(self.questions_log):
            return []
        servers = tuple("(%s)" % address for _, address in SERVERS)
        with open(self.questions_log) as log:
            return [line for line in log.read().splitlines()
                    if " query: %s IN A " % host in line and line.endswith(servers)]

    def questions_since(self, start):
        """What named was asked, and when the secondary took a copy, since `start` (time.time()),
        each as "+1.97 s secondary: alpha.example.test IN A", for a person to read how long a
        check took."""
        timeline = []
        for stamp, text in logged(self.questions_log, start):
            view, question = text.split(": view ", 1)[1].split(": query: ", 1)
            timeline.append((stamp - start, "%s: %s" % (view, " ".join(question.split()[:3]))))
        for stamp, text in logged(self.log_path, start):
            if text.startswith("zone %s/IN/secondary: transferred serial" % ZONE):
                timeline.append((stamp - start, "secondary: " + text.split(": ", 1)[1]))
        return ["+%.2f s %s" % entry for entry in sorted(timeline, key=lambda entry: entry[0])]

    def keep_logs(self, folder):
        """named's logs, for a person to read what the servers were asked and when."""
        for path in (self.log_path, self.questions_log):
            if os.path.exists(path):
                shutil.copy(path, os.path.join(folder, "named-" + os.path.basename(path)))

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def logged(path, start):
    """The lines of a named log written at `start` (time.time()) or later, as (time, text): named
    writes each line after its local time, "04-Jan-2027 13:16:47.574"."""
    with open(path, errors="replace") as log:
        for line in log.read().splitlines():
            day, hour, text = line.split(" ", 2)
            stamp = datetime.datetime.strptime(day + " " + hour, "%d-%b-%Y %H:%M:%S.%f").timestamp()
            if stamp >= start:
                yield stamp, text


ZONES = {"standin": StandInZone, "bind": BindZone}
