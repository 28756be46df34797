"""What the end-to-end tests of the real program share, on Linux and under Wine.

A namespace of the test's own (mount, network and host name), in which the machine's name resolves
through a test hosts file to an address that the test picks and changes; the settings file as the
program leaves it; and ProgramOnDesktop, the program in a folder of the test's own on the test
desktop, with the steps that a person takes in its window on either build. A build's test names
the places of its window's controls (the class attributes below) and how the program starts.
"""

import ipaddress
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse

# The test desktop's Python side, from the tests' support library, for this module and the tests
# that import it.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "desktop"))

from desktop import Desktop, Failure, Processes, Skip, wait_until  # noqa: E402

TEST_SECONDS = 120
INSIDE_MARK = "QUORVIK_E2E_INSIDE_NAMESPACE"
MACHINE_NAME = "quorvik-e2e"
# Documentation addresses: they exist only in the test's hosts file and never leave the namespace.
FIRST_ADDRESS = "192.0.2.10"
SECOND_ADDRESS = "198.51.100.7"
HOST = "alpha"
PASSWORD = "p&ss word"
PASSWORD_IN_QUERY = "p%26ss%20word"

# The lamps' lit colours, as the status light and the icons draw them.
LIT = {"red": "#FF0000", "yellow": "#FFFF00", "green": "#00FF00"}


# -- the namespace --------------------------------------------------------------------------------

# No process namespace: Xvfb must see the machine's other X servers' lock files with their real
# process ids, or it would take their display. The test's processes die with it all the same, each
# by its parent-death signal.
NAMESPACE = ["unshare", "--mount", "--net", "--uts", "--fork", "--kill-child"]


def run_in_namespace(argv, script, seconds=TEST_SECONDS):
    """Runs the script again inside a namespace of its own."""
    if not shutil.which("unshare"):
        return skip("unshare is not installed")
    probe = subprocess.run(NAMESPACE + ["true"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=20)
    if probe.returncode != 0:
        return skip("cannot make a private mount, network and host-name namespace here: "
                    + probe.stdout.decode(errors="replace").strip())
    env = dict(os.environ, **{INSIDE_MARK: "1"})
    command = ["timeout", "--kill-after=5", str(seconds + 10)] + NAMESPACE + [
        "--", sys.executable, os.path.abspath(script)] + argv
    status = subprocess.run(command, env=env).returncode
    if status == 124:
        print("FAIL: the test did not finish within %d s" % (seconds + 10), flush=True)
        return 1
    return status


def skip(reason):
    print("SKIP: " + reason, flush=True)
    return 77


class Network:
    """The namespace's name, resolver files and loopback, set up from inside it."""

    def __init__(self, work, service_host):
        self.hosts = os.path.join(work, "hosts")
        self._service_host = service_host
        try:
            socket.sethostname(MACHINE_NAME)
        except OSError as error:
            raise Skip("cannot set the namespace's host name: %s" % error)
        self.point_name_at(FIRST_ADDRESS)
        nsswitch = os.path.join(work, "nsswitch.conf")
        with open(nsswitch, "w") as out:
            out.write(_nsswitch_with_files_only())
        for source, target in ((self.hosts, "/etc/hosts"), (nsswitch, "/etc/nsswitch.conf")):
            result = subprocess.run(["mount", "--bind", source, target], stderr=subprocess.PIPE, timeout=10)
            if result.returncode != 0:
                raise Skip("cannot bind %s in the namespace: %s" % (target, result.stderr.decode().strip()))
        # The X server's socket folder of its own: inside the namespace the test's X server finds
        # display 0 free and would otherwise replace the socket of the machine's own display 0.
        os.makedirs("/tmp/.X11-unix", mode=0o1777, exist_ok=True)
        result = subprocess.run(
            ["mount", "-t", "tmpfs", "-o", "mode=1777,size=1m", "quorvik-e2e-x11", "/tmp/.X11-unix"],
            stderr=subprocess.PIPE, timeout=10)
        if result.returncode != 0:
            raise Skip("cannot give the X server a socket folder of its own: " + result.stderr.decode().strip())
        result = subprocess.run(["ip", "link", "set", "lo", "up"], stderr=subprocess.PIPE, timeout=10)
        if result.returncode != 0:
            raise Skip("cannot bring up the namespace's loopback: " + result.stderr.decode().strip())

    def point_name_at(self, address):
        lines = ["127.0.0.1 localhost"]
        if self._service_host:
            lines.append("127.0.0.1 " + self._service_host)
        lines.append(address + " " + MACHINE_NAME)
        # Rewritten in place: the bind mount shows this very file, so it must stay the same file.
        # Written over and then cut to length, never truncated first: a tick that read the file
        # while it stood empty would find no address and send the update with an empty one.
        rewrite_in_place(self.hosts, "\n".join(lines) + "\n")


def rewrite_in_place(path, text):
    fd = os.open(path, os.O_WRONLY | os.O_CREAT, 0o644)
    try:
        os.write(fd, text.encode())
        os.ftruncate(fd, len(text.encode()))
    finally:
        os.close(fd)


def _nsswitch_with_files_only():
    # The machine's own file with the hosts line alone changed: no lookup leaves the namespace.
    try:
        with open("/etc/nsswitch.conf") as f:
            lines = [line for line in f.read().splitlines() if not line.startswith("hosts:")]
    except OSError:
        lines = []
    return "\n".join(lines + ["hosts: files"]) + "\n"


def service_address(base):
    """(listen address, port, host name to map to loopback or None, Host header) for the base."""
    parts = urllib.parse.urlsplit(base)
    if parts.scheme != "http" or not parts.hostname:
        raise Skip("the scripted service speaks plain HTTP only; this build calls %s" % base)
    port = parts.port or 80
    try:
        address = ipaddress.ip_address(parts.hostname)
    except ValueError:
        # A name: the test's hosts file points it at loopback inside the namespace.
        return "127.0.0.1", port, parts.hostname, parts.hostname
    if address.version != 4 or not address.is_loopback:
        raise Skip("the scripted service listens on loopback only; this build calls %s" % base)
    return str(address), port, None, parts.hostname


def expected_request(host_header, address):
    return (
        "GET /cgi-bin/cgi_updateip.exe?username=" + HOST + "&password=" + PASSWORD_IN_QUERY
        + "&IPAddress=" + address + " HTTP/1.0\r\n"
        "Host: " + host_header + "\r\n"
        "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff\r\n"
        "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript\r\n"
        "Content-type: application/x-www-form-urlencoded\r\n"
        "\r\n").encode()


# -- the settings file ----------------------------------------------------------------------------

def read_settings(path):
    """{section: {key: value}} of an INI file, or {} when there is none."""
    sections = {}
    current = None
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except FileNotFoundError:
        return sections
    for line in text.splitlines():
        if line.startswith("[") and line.rstrip().endswith("]"):
            current = sections.setdefault(line.rstrip()[1:-1], {})
        elif current is not None and "=" in line:
            key, value = line.split("=", 1)
            current[key] = value
    return sections


# -- the test -------------------------------------------------------------------------------------

class ProgramOnDesktop:
    """What the end-to-end tests of the real program share, on Linux and under Wine: a copy of the
    program in a folder of the test's own, the test desktop, pictures, the settings file, the
    window's status light and fields, and the steps of adding a host, seeing its first update and
    deleting it.

    A build's class names its window's places, each (x, y) within the window, a region as
    ((x, y), (width, height)): tabs (by caption), status_light, first_status_host,
    current_address_field, host_list, first_host, add_button and delete_button."""

    # The row of tabs at the window's top, above every page.
    tab_row_height = 22
    # The keys that select the whole text of a field.
    select_all_keys = ("ctrl+a",)
    # What no line of the Debug page and nothing in the program's output may hold.
    secrets = (PASSWORD, PASSWORD_IN_QUERY)

    def __init__(self, args, work, artifacts, program):
        self.args = args
        self.work = work
        self.artifacts = os.path.join(args.artifacts, artifacts)
        os.makedirs(self.artifacts, exist_ok=True)
        # Only this run's pictures: a stale one would tell of a failure that did not happen.
        for name in os.listdir(self.artifacts):
            if name.endswith(".png"):
                os.remove(os.path.join(self.artifacts, name))
        self.processes = Processes()
        self.desktop = Desktop(work, self.processes)
        self.service = None
        self.quorvik = None
        self.window = None
        self.shots = 0
        self.open_tab = None  # (window, caption) of the page that open_page last opened
        self.folder = os.path.join(work, "program")
        os.makedirs(self.folder)
        # A copy of the built program in a folder of the test's own, so that its settings file,
        # which lies beside it, starts absent and stays out of the build tree.
        self.binary = os.path.join(self.folder, program)
        shutil.copy2(args.binary, self.binary)
        self.settings_path = os.path.join(self.folder, "quorvik.INI")
        self.log_path = os.path.join(work, "quorvik.log")

    def open_page(self, caption):
        # A click can be lost while the window settles (just back from the tray, on a busy
        # machine): the page counts as open once the window's face below its tabs has changed,
        # and the tab is clicked again until it has. A tab of the page already open changes
        # nothing, so the page open in this window (Status in a new one) is not clicked for again.
        if self.page_open_in_window() == caption:
            return
        before = self.colours_below_tabs()
        for _ in range(3):
            self.desktop.click(self.window, *self.tabs[caption])
            deadline = time.monotonic() + 2
            while time.monotonic() < deadline:
                if self.colours_below_tabs() != before:
                    self.open_tab = (self.window, caption)
                    time.sleep(0.3)
                    return
                time.sleep(0.1)

    def page_open_in_window(self):
        window, caption = self.open_tab or (None, None)
        return caption if window == self.window else "Status"

    def colours_below_tabs(self):
        _, _, width, height = self.desktop.geometry(self.window)
        return self.desktop.colours(self.screen_region((0, self.tab_row_height), (width, height - self.tab_row_height)))

    def answer_prompt(self, title, text):
        prompt = wait_until(10, lambda: self.desktop.visible_windows(title), "the prompt " + title)[0]
        self.desktop.type_text(prompt, text)
        self.desktop.key(prompt, "Return")
        wait_until(5, lambda: not self.desktop.exists(prompt) or not self.desktop.is_viewable(prompt),
                   "the prompt to close")

    def answer_box(self, box, key):
        """Presses the button's letter until the box goes: a key that arrives while the box is
        still being activated is lost."""
        for _ in range(5):
            self.desktop.key(box, key)
            try:
                wait_until(1.5, lambda: not self.desktop.exists(box) or not self.desktop.is_viewable(box),
                           "the box to close")
                return
            except Failure:
                continue
        raise Failure("the box did not take the key %r" % key)

    def write_settings_file(self, text):
        """The settings file as the user writes it by hand before the first start, open to no one else."""
        with os.fdopen(os.open(self.settings_path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600), "w",
                       newline="") as out:
            out.write(text)

    def screen_region(self, origin, size):
        left, top, _, _ = self.desktop.geometry(self.window)
        return left + origin[0], top + origin[1], size[0], size[1]

    def colours_of_region(self, region):
        return self.desktop.colours(self.screen_region(*region))

    def _lit(self, region):
        counts = self.desktop.colours(region)
        return [name for name, colour in LIT.items() if counts.get(colour, 0) >= 4]

    def expect_light(self, colour):
        # A few pixels around the light's designed place, so that a pixel of layout does not matter.
        x, y = self.status_light
        region = self.screen_region((x - 4, y - 4), (40, 40))
        wait_until(8, lambda: self._lit(region) == [colour], "the %s status light" % colour)

    def expect_field(self, place, text, caption):
        seen = []

        def probe():
            self.desktop.click(self.window, *place)
            value = self.desktop.copied_text(self.window, *self.select_all_keys, "ctrl+c")
            seen.append(value)
            return value == text

        try:
            wait_until(8, probe, "%r in %s" % (text, caption))
        except Failure:
            raise Failure("%s shows %r, not %r" % (caption, seen[-1] if seen else None, text))

    def _settings_with(self, section, key):
        values = read_settings(self.settings_path).get(section, {})
        return values if key in values else None

    def shot(self, name, window_only=False, region=None):
        self.shots += 1
        path = os.path.join(self.artifacts, "%02d-%s.png" % (self.shots, name))
        if window_only:
            region = self.desktop.geometry(self.window)
        self.desktop.screenshot(path, region)
        return path

    # -- the host's steps ------------------------------------------------------------------------

    def add_host(self):
        self.open_page("Hosts")
        self.empty_list_white = self.colours_of_region(self.host_list).get("#FFFFFF", 0)
        self.desktop.click(self.window, *self.add_button)
        self.answer_prompt("^Enter Hostname", HOST)
        self.answer_prompt("^Enter Password", PASSWORD)
        confirm = wait_until(10, lambda: self.desktop.visible_windows("^Please Verify"), "the Add confirmation")[0]
        self.shot("add-confirmation")
        self.answer_box(confirm, "y")
        self.confirmed_at = time.monotonic()
        wait_until(5, lambda: self.colours_of_region(self.host_list).get("#FFFFFF", 0) < self.empty_list_white - 20,
                   "the host to show in the Hosts list")
        self.shot("host-added")

    def first_update_reaches_the_service(self, seconds):
        """The update that the new host's confirmation starts, within `seconds` of it, byte for
        byte, and what it leaves in the settings file."""
        requests = self.service.wait_for_request(1, seconds - (time.monotonic() - self.confirmed_at))
        if not requests:
            raise Failure("no update request reached the service within %g s of the confirmation" % seconds)
        self.expect_request(requests[0], FIRST_ADDRESS)
        host = wait_until(5, lambda: self._settings_with(HOST, "pointsto"), "pointsto in the settings file")
        stored = host.get("password", "")
        if not stored or PASSWORD in stored or PASSWORD_IN_QUERY in stored:
            raise Failure("the settings file keeps the password in the clear: %r" % stored)
        for key, value in (("lasttried", FIRST_ADDRESS), ("pointsto", FIRST_ADDRESS)):
            if host.get(key) != value:
                raise Failure("%s is %r, not %r" % (key, host.get(key), value))
        if not re.fullmatch(r"\S+ \d{1,2} \d{4} \d{2}\S\d{2}", host.get("lastupdate", "")):
            raise Failure("lastupdate %r is not of the form \"mmm d yyyy hh:nn\"" % host.get("lastupdate"))

    def expect_request(self, actual, address):
        wanted = expected_request(self.host_header, address)
        if actual != wanted:
            raise Failure("the service received\n  %r\nnot\n  %r" % (actual, wanted))

    def delete_host(self):
        self.open_page("Hosts")
        self.desktop.click(self.window, *self.first_host)
        self.desktop.click(self.window, *self.delete_button)
        confirm = wait_until(10, lambda: self.desktop.visible_windows("^Please Verify"),
                             "the Delete confirmation")[0]
        self.shot("delete-confirmation")
        self.answer_box(confirm, "y")
        wait_until(5, lambda: HOST not in read_settings(self.settings_path), "the host's section to be erased")
        wait_until(5, lambda: self.colours_of_region(self.host_list).get("#FFFFFF", 0) >= self.empty_list_white,
                   "the Hosts list to be empty")
        if "config" not in read_settings(self.settings_path):
            raise Failure("Delete took the connection type with it")
        self.shot("host-deleted")

    def expect_no_secret_in_the_output(self):
        with open(self.log_path, errors="replace") as log:
            output = log.read()
        if any(secret in output for secret in self.secrets):
            raise Failure("Quorvik's output holds a secret of the test's host")

    def stop(self):
        self.processes.stop_all()
        if self.service:
            self.service.stop()

    def report_failure(self, message):
        print("FAIL: " + message, flush=True)
        try:
            print("screenshot: " + self.shot("failure"), flush=True)
        except Exception as error:  # the display may be what failed
            print("no screenshot: %s" % error, flush=True)
        if os.path.exists(self.log_path):
            with open(self.log_path, errors="replace") as log:
                for line in log.read().splitlines()[-30:]:
                    print("quorvik: " + line)


def run_end_to_end(make_test, prefix):
    """Runs the test that make_test(work) builds in a work folder of its own, which goes with it,
    and gives the script's exit status: a failure leaves its picture and the program's output."""
    work = tempfile.mkdtemp(prefix=prefix)
    test = None
    try:
        test = make_test(work)
        test.run()
        print("PASS: %d screenshots in %s" % (test.shots, test.artifacts), flush=True)
        return 0
    except Skip as reason:
        return skip(str(reason))
    except Failure as failure:
        test.report_failure(str(failure))
        return 1
    finally:
        if test:
            test.stop()
        shutil.rmtree(work, ignore_errors=True)
