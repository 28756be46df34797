"""A private X desktop for the tests that run Quorvik as a person does.

The test desktop of test-desktop.sh (an Xvfb server with an XEmbed tray host, trayer, in it);
windows found and driven with xdotool;
screenshots and pixel colours through ImageMagick; texts read back through the clipboard. Every
wait has a deadline, and only processes started here are stopped, each by its own id.
"""

import os
import re
import select
import subprocess
import threading
import time

COMMAND_SECONDS = 15
START_SECONDS = 30
# The one bring-up of the test desktop, shared with the shell and C++ tests.
TEST_DESKTOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "test-desktop.sh")


class Failure(Exception):
    """A step did not see what a user would have seen."""


class Skip(Exception):
    """The test cannot run on this machine; the message says why."""


def wait_until(seconds, probe, what):
    """The first true value of probe() within `seconds`; a Failure naming `what` otherwise."""
    deadline = time.monotonic() + seconds
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise Failure("waited %.1f s in vain for %s" % (seconds, what))
        time.sleep(0.1)


class Processes:
    """The processes a test started, stopped in reverse order, politely first."""

    def __init__(self):
        self._started = []

    def start(self, name, argv, env, log_path):
        log = open(log_path, "wb")
        process = subprocess.Popen(dying_with_us(argv), env=env, stdin=subprocess.DEVNULL, stdout=log,
                                   stderr=subprocess.STDOUT)
        log.close()
        return self.adopt(name, process)

    def adopt(self, name, process):
        self._started.append((name, process))
        return process

    def stop_all(self):
        for name, process in reversed(self._started):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait(timeout=5)
        self._started = []


class Desktop:
    def __init__(self, work, processes, width=640, height=480):
        self.work = work
        self._processes = processes
        self._size = (width, height)
        # Whether a window manager frames, focuses and closes the windows (the "openbox" tray kind).
        self._window_manager = False
        self.env = dict(os.environ)

    # -- start-up ---------------------------------------------------------------------------

    def start(self, tray="xembed"):
        """Brings the test desktop up through test-desktop.sh, which stays until the test ends."""
        self._window_manager = tray == "openbox"
        size = "%dx%d" % self._size
        server = subprocess.Popen(dying_with_us(["bash", TEST_DESKTOP, "--serve", "--tray", tray, "--size", size,
                                                 "--work", self.work]),
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self._processes.adopt("test desktop", server)
        variables = {}
        deadline = time.monotonic() + START_SECONDS
        while True:
            line = _read_line(server.stdout.fileno(), deadline - time.monotonic())
            if line == "READY":
                break
            if line.startswith("SKIP: "):
                raise Skip(line[len("SKIP: "):])
            if not line or line.startswith("FAIL: "):
                raise Failure("the test desktop did not come up: " + (line[len("FAIL: "):] or "no answer"))
            name, _, value = line.partition("=")
            variables[name] = value
        self.env.update(variables)

    # -- commands ---------------------------------------------------------------------------

    def run(self, argv, input_bytes=None):
        result = subprocess.run(argv, env=self.env, input=input_bytes, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=COMMAND_SECONDS)
        if result.returncode != 0:
            raise Failure("%s failed: %s" % (" ".join(argv), result.stderr.decode(errors="replace").strip()))
        return result.stdout.decode(errors="replace")

    def _ok(self, argv):
        try:
            return subprocess.run(argv, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  timeout=COMMAND_SECONDS).returncode == 0
        except subprocess.TimeoutExpired:
            return False

    def _lines(self, argv):
        result = subprocess.run(argv, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                timeout=COMMAND_SECONDS)
        return result.stdout.decode(errors="replace").split()

    # -- windows ----------------------------------------------------------------------------

    def tree(self):
        result = subprocess.run(["xwininfo", "-root", "-tree"], env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, timeout=COMMAND_SECONDS)
        return result.stdout.decode(errors="replace")

    def windows_named(self, title_pattern):
        """Ids of every window, mapped or not, whose title matches the pattern."""
        return self._lines(["xdotool", "search", "--name", title_pattern])

    def visible_windows(self, title_pattern):
        """Ids of the mapped top-level windows whose title matches the pattern."""
        return [w for w in self._lines(["xdotool", "search", "--onlyvisible", "--name", title_pattern])
                if self.is_top_level(w)]

    def is_top_level(self, window):
        """A window of its own on the screen: a child of the root, or of a window manager's frame."""
        parent = self._parent(window)
        if "(the root window)" in parent:
            return True
        return self._window_manager and parent != "" and "(the root window)" in self._parent(parent.split()[0])

    def _parent(self, window):
        info = subprocess.run(["xwininfo", "-tree", "-id", window], env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=COMMAND_SECONDS).stdout.decode(errors="replace")
        return info.split("Parent window id: ")[1].split("\n")[0] if "Parent window id: " in info else ""

    def exists(self, window):
        return self._ok(["xwininfo", "-id", window])

    def embedded_windows_of_class(self, window_class):
        """Windows of a WM_CLASS that sit inside another window: tray icons, for Quorvik."""
        return [w for w in self._lines(["xdotool", "search", "--class", window_class])
                if self.exists(w) and not self.is_top_level(w) and self.is_viewable(w)]

    def is_viewable(self, window):
        info = subprocess.run(["xwininfo", "-id", window], env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=COMMAND_SECONDS).stdout.decode(errors="replace")
        return "Map State: IsViewable" in info

    def active_window(self):
        """The window that the window manager shows as active, as xdotool names windows, or ""."""
        result = subprocess.run(["xdotool", "getactivewindow"], env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, timeout=COMMAND_SECONDS)
        return result.stdout.decode(errors="replace").strip()

    def focused_window(self):
        """The window that holds the keyboard focus, as xdotool names windows."""
        return self.run(["xdotool", "getwindowfocus"]).strip()

    def geometry(self, window):
        """(left, top, width, height) of a window on the screen."""
        info = subprocess.run(["xwininfo", "-id", window], env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=COMMAND_SECONDS).stdout.decode(errors="replace")
        values = {}
        for key, label in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"), ("w", "Width"),
                           ("h", "Height")):
            match = re.search(r"^\s*" + label + r":\s*(-?\d+)", info, re.MULTILINE)
            if not match:
                raise Failure("window %s has no geometry (gone?)" % window)
            values[key] = int(match.group(1))
        return values["x"], values["y"], values["w"], values["h"]

    def screen_size(self):
        match = re.search(r"dimensions:\s+(\d+)x(\d+) pixels", self.run(["xdpyinfo"]))
        return int(match.group(1)), int(match.group(2))

    # -- input ------------------------------------------------------------------------------

    def focus(self, window):
        if self._window_manager:
            # Through the window manager, which activates the window as a user's click does.
            self.run(["xdotool", "windowactivate", "--sync", window])
            return
        # There is no window manager to give a window the focus on a click, so the test does.
        self.run(["xdotool", "windowfocus", "--sync", window])

    def click(self, window, x, y, repeat=1):
        self.focus(window)
        self.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "--repeat", str(repeat),
                  "--delay", "120", "1"])

    def key(self, window, *keys):
        self.focus(window)
        self.run(["xdotool", "key", "--clearmodifiers", *keys])

    def type_text(self, window, text):
        self.focus(window)
        self.run(["xdotool", "type", "--delay", "30", "--", text])

    # -- pictures ---------------------------------------------------------------------------

    def screenshot(self, path, region=None):
        """The whole screen, or the (left, top, width, height) part of it, as a PNG."""
        self.run(["import", "-window", "root", path])
        if region:
            left, top, width, height = region
            self.run(["convert", path, "-crop", "%dx%d+%d+%d" % (width, height, left, top), "+repage", path])
        return path

    def colours(self, region):
        """Pixel counts by "#RRGGBB" in a (left, top, width, height) part of the screen now."""
        path = os.path.join(self.work, "probe.png")
        self.screenshot(path, region)
        histogram = self.run(["convert", path, "-alpha", "off", "-format", "%c", "histogram:info:-"])
        counts = {}
        for line in histogram.splitlines():
            match = re.match(r"\s*(\d+):.*(#[0-9A-Fa-f]{6})", line)
            if match:
                counts[match.group(2).upper()] = counts.get(match.group(2).upper(), 0) + int(match.group(1))
        return counts

    # -- texts ------------------------------------------------------------------------------

    def copied_text(self, window, *keys):
        """What the focused control puts on the clipboard after the keys (ending in a copy).

        A marker owns the clipboard first, so that a copy that did not happen can never be read
        as the text of the control before it."""
        marker = "quorvik-e2e-marker-%d" % time.monotonic_ns()
        holder = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i"], env=self.env,
                                  stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            holder.stdin.write(marker.encode())
            holder.stdin.close()
            wait_until(5, lambda: self.clipboard() == marker, "the clipboard to take the marker")
            self.key(window, *keys)

            def copied():
                text = self.clipboard()
                # In a tuple, so that a copied empty text counts as copied.
                return (text,) if text is not None and text != marker else None

            try:
                return wait_until(2, copied, "a copy to the clipboard")[0]
            except Failure:
                return None
        finally:
            if holder.poll() is None:
                holder.terminate()
            holder.wait(timeout=5)

    def clipboard(self):
        result = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, timeout=COMMAND_SECONDS)
        return result.stdout.decode(errors="replace") if result.returncode == 0 else None


class ClientListWatch:
    """The window manager's list of the windows that it manages (_NET_CLIENT_LIST), each change
    stamped with the moment it came, for figures that time a window's first showing. Looks by
    xdotool between pauses would round such a figure up to the next look (about 120 ms apart) and
    load the processor that the program starts on; here the server's own notices are read as they
    come, by one xprop for the whole run."""

    def __init__(self, desktop, processes):
        self._desktop = desktop
        self._changes = []  # (stamp, set of window ids), oldest first
        self._arrived = threading.Condition()
        spy = subprocess.Popen(dying_with_us(["stdbuf", "-oL", "xprop", "-root", "-spy", "_NET_CLIENT_LIST"]),
                               env=desktop.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)
        processes.adopt("client list watch", spy)
        threading.Thread(target=self._read, args=(spy.stdout,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            stamp = time.monotonic()
            ids = {str(int(hex_id, 16)) for hex_id in re.findall(rb"0x[0-9a-fA-F]+", line)}
            with self._arrived:
                self._changes.append((stamp, ids))
                self._arrived.notify_all()

    def first_shown(self, title_pattern, since, seconds):
        """The window whose title matches that the window manager took on first after `since` (a
        time.monotonic() value), and the moment it came; a Failure after `seconds` without one."""
        deadline = time.monotonic() + seconds
        looked = 0
        # Per call: the server may give a later program's window the id of an ended one.
        names = {}
        with self._arrived:
            while True:
                for index in range(max(looked, 1), len(self._changes)):
                    stamp, ids = self._changes[index]
                    if stamp < since:
                        continue
                    for window in sorted(ids - self._changes[index - 1][1]):
                        if window not in names:
                            names[window] = self._name(window)
                        if re.search(title_pattern, names[window]):
                            return window, stamp
                looked = len(self._changes)
                left = deadline - time.monotonic()
                if left <= 0:
                    raise Failure("waited %.1f s in vain for a window named %s" % (seconds, title_pattern))
                self._arrived.wait(left)

    def _name(self, window):
        result = subprocess.run(["xdotool", "getwindowname", window], env=self._desktop.env,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=COMMAND_SECONDS)
        return result.stdout.decode(errors="replace").strip()


def dying_with_us(argv):
    """The command, set to be killed when the test's process ends, however that ends."""
    return ["setpriv", "--pdeathsig", "KILL", "--"] + list(argv)


def _read_line(fd, seconds):
    """One line from the descriptor within `seconds` ("" at its end or the deadline); read a byte at
    a time, so that nothing after the line is taken from the descriptor."""
    data = b""
    deadline = time.monotonic() + max(seconds, 0)
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            break
        byte = os.read(fd, 1)
        if not byte:
            break
        data += byte
    return data.decode(errors="replace").strip()
