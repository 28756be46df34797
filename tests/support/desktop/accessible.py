"""Controls found and driven by their accessible names, as a screen reader's user meets them.

On the test desktop of desktop.py: a session bus of the test's own with the accessibility bus
(at-spi-bus-launcher) under it, unless one already answers; the program under test is started
with program_env(), which turns Qt's accessibility on; the controls are read and driven through
AT-SPI (Debian's python3-pyatspi). Texts are typed and combo items picked with the keyboard, so
that the program sees a user's edits; buttons and check boxes are pressed through their actions.
Every wait has a deadline, and a failure names what was looked for and what was there.
"""

import os
import subprocess
import time

from desktop import Failure, Skip, dying_with_us, wait_until

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
WAIT_SECONDS = 10

# Roles of the controls a user works with; each must have an accessible name.
CONTROL_ROLES = {"push button", "toggle button", "check box", "radio button", "combo box", "text",
                 "password text", "spin button", "slider", "entry", "menu item", "check menu item"}

# The session bus's own settings, less the folders of services that it would start on demand.
SESSION_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class AccessibilityBus:
    """The session bus and the accessibility bus of one test, stopped with its processes."""

    def __init__(self, desktop, processes):
        self._desktop = desktop
        self._processes = processes

    def start(self):
        if not os.path.exists(BUS_LAUNCHER):
            raise Skip("at-spi2-core is not installed (%s)" % BUS_LAUNCHER)
        try:
            import pyatspi  # noqa: F401  (only whether it is there)
        except ImportError:
            raise Skip("python3-pyatspi is not installed")
        env = self._desktop.env
        if not self._answers(env):
            self._start_session_bus(env)
            runtime = os.path.join(self._desktop.work, "a11y-runtime")
            os.makedirs(runtime, mode=0o700, exist_ok=True)
            # The bus's socket goes in a folder of the test's own, never the user's.
            env["XDG_RUNTIME_DIR"] = runtime
            self._processes.start("accessibility bus", [BUS_LAUNCHER, "--launch-immediately"], env,
                                  os.path.join(self._desktop.work, "a11y-bus.log"))
            wait_until(WAIT_SECONDS, lambda: self._answers(env), "the accessibility bus (org.a11y.Bus)")
        address = self._address(env)
        # This process's AT-SPI client reads the address once, at its first call.
        os.environ["AT_SPI_BUS_ADDRESS"] = address
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = env["DBUS_SESSION_BUS_ADDRESS"]
        os.environ["DISPLAY"] = env["DISPLAY"]
        return address

    def program_env(self):
        """The environment of a Qt program whose controls the test reads."""
        env = dict(self._desktop.env)
        env["QT_ACCESSIBILITY"] = "1"
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        # Qt finds the bus through the session bus; given the address itself, it connects but
        # never registers its windows.
        env.pop("AT_SPI_BUS_ADDRESS", None)
        return env

    def _start_session_bus(self, env):
        # A bus that starts no service of the machine's on demand: a program under test that asks
        # for the desktop's keyring or notifications finds no one, as on a desktop without them,
        # instead of the machine's keyring daemon asking for a new keyring's password on the screen.
        config = os.path.join(self._desktop.work, "a11y-session-bus.conf")
        with open(config, "w") as out:
            out.write(SESSION_BUS_CONFIG)
        read_end, write_end = os.pipe()
        log = open(os.path.join(self._desktop.work, "a11y-session-bus.log"), "wb")
        process = subprocess.Popen(dying_with_us(["dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile",
                                                  "--print-address=%d" % write_end]),
                                   env=env, pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log,
                                   stderr=subprocess.STDOUT)
        log.close()
        os.close(write_end)
        self._processes.adopt("session bus", process)
        line = b""
        deadline = time.monotonic() + WAIT_SECONDS
        while not line.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 256)
            if not chunk:
                break
            line += chunk
        os.close(read_end)
        if not line.strip():
            raise Failure("the session bus did not start")
        env["DBUS_SESSION_BUS_ADDRESS"] = line.decode().strip()

    def _answers(self, env):
        address = env.get("DBUS_SESSION_BUS_ADDRESS", "")
        return address and not address.startswith("disabled:") and self._address(env) != ""

    def _address(self, env):
        try:
            result = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                                     "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=env, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, timeout=5)
        except subprocess.TimeoutExpired:
            return ""
        return result.stdout.decode(errors="replace").strip() if result.returncode == 0 else ""


def _registry():
    import pyatspi
    return pyatspi


def _alive(node):
    try:
        return node is not None and node.getRoleName() is not None
    except Exception:
        return False


def children(node):
    try:
        return [child for child in node if _alive(child)]
    except Exception:
        return []


def descendants(node):
    """Every node under `node`, depth first, in the order of the program's tree."""
    found = []
    for child in children(node):
        found.append(child)
        found.extend(descendants(child))
    return found


def describe(node):
    return "%s %r" % (node.getRoleName(), node.name)


def application(name, seconds=WAIT_SECONDS):
    """The application registered on the accessibility bus under `name`."""
    def probe():
        desktop = _registry().Registry.getDesktop(0)
        return next((app for app in children(desktop) if app.name == name), None)

    try:
        return wait_until(seconds, probe, "the application %r on the accessibility bus" % name)
    except Failure:
        there = [app.name for app in children(_registry().Registry.getDesktop(0))]
        raise Failure("no application %r on the accessibility bus; there are: %s" % (name, there or "none"))


def window(app, title, seconds=WAIT_SECONDS):
    """The application's top-level window (dialog or frame) titled `title`, once it shows."""
    def probe():
        return next((child for child in children(app) if child.name == title and is_showing(child)), None)

    try:
        return wait_until(seconds, probe, "a window titled %r" % title)
    except Failure:
        there = [describe(child) for child in children(app)]
        raise Failure("no window titled %r in %s; its windows: %s" % (title, app.name, there or "none"))


def is_showing(node):
    states = node.getState()
    pyatspi = _registry()
    return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)


def control(win, role, name):
    """The control of the window with this role and accessible name."""
    matches = [node for node in descendants(win) if node.getRoleName() == role and node.name == name]
    if len(matches) != 1:
        there = [describe(node) for node in descendants(win) if node.getRoleName() in CONTROL_ROLES | {"label"}]
        raise Failure("%s %s %r in %r; the window holds: %s" % (
            "no" if not matches else "%d of" % len(matches), role, name, win.name, ", ".join(there)))
    return matches[0]


def unnamed_controls(win):
    """The controls of the window that a screen reader could not name (the items of a combo box's
    list are named by their texts, and a box's own list is the box's part)."""
    unnamed = []
    for node in descendants(win):
        if node.getRoleName() in CONTROL_ROLES and is_showing(node) and not node.name.strip():
            unnamed.append(describe(node))
    return unnamed


def text_of(node):
    """What a text field holds."""
    text = node.queryText()
    return text.getText(0, text.characterCount)


def outcome(win, name="Outcome"):
    """The text of the outcome line: its description, since its name is what it is called."""
    line = control(win, "label", name)
    return line.description if is_showing(line) else ""


def wait_for_outcome(win, expected, seconds=WAIT_SECONDS, name="Outcome"):
    try:
        return wait_until(seconds, lambda: outcome(win, name) == expected, "the outcome %r" % expected)
    except Failure:
        raise Failure("the outcome stayed %r; wanted %r" % (outcome(win, name), expected))


def press(node):
    """Presses a button, or ticks a check box, through its first action, as a screen reader does."""
    action = node.queryAction()
    if action.nActions < 1:
        raise Failure("%s has no action to press" % describe(node))
    action.doAction(0)


def focus(desktop, x_window, node):
    """Gives the control the keyboard focus, in its window made the focused one first (the test
    desktop has no window manager to do that)."""
    desktop.focus(x_window)
    node.queryComponent().grabFocus()
    pyatspi = _registry()
    wait_until(WAIT_SECONDS, lambda: node.getState().contains(pyatspi.STATE_FOCUSED), "the focus on " + describe(node))


def set_text(desktop, x_window, node, text):
    """Replaces a field's text by typing it, as a user does, so that the program sees the edit."""
    focus(desktop, x_window, node)
    desktop.key(x_window, "ctrl+a", "BackSpace")
    if text:
        desktop.type_text(x_window, text)
    wait_until(WAIT_SECONDS, lambda: text_of(node) == text or node.getRoleName() == "password text",
               "%s to hold %r" % (describe(node), text))


def combo_items(node):
    return [item.name for item in descendants(node) if item.getRoleName() == "list item"]


def focus_by_access_key(desktop, x_window, node, letter):
    """Gives the control the keyboard focus with Alt and its label's letter, as a keyboard user does
    (Qt's combo boxes do not take the focus that AT-SPI asks for)."""
    desktop.key(x_window, "alt+" + letter)
    pyatspi = _registry()
    wait_until(WAIT_SECONDS, lambda: node.getState().contains(pyatspi.STATE_FOCUSED),
               "Alt+%s to put the focus on %s" % (letter, describe(node)))


def pick(desktop, x_window, node, item, access_key=None):
    """Picks an item of a combo box with the arrow keys, as a user does; with `access_key`, the box
    is reached with Alt and that letter of its label."""
    items = combo_items(node)
    if item not in items:
        raise Failure("%s has no item %r; its items: %s" % (describe(node), item, items))
    if access_key:
        focus_by_access_key(desktop, x_window, node, access_key)
    else:
        focus(desktop, x_window, node)
    desktop.key(x_window, "Home", *(["Down"] * items.index(item)))
    wait_until(WAIT_SECONDS, lambda: node.name == item, "%s to show %r" % (describe(node), item))


class Announcements:
    """What the program tells screen readers of a line's changes, as they hear it: the
    description-change events of the control named `name` (a live line keeps its name and tells
    its new text as its description)."""

    EVENT = "object:property-change:accessible-description"

    def __init__(self, name="Outcome"):
        self._name = name
        self.heard = []
        _registry().Registry.registerEventListener(self._heard, self.EVENT)

    def _heard(self, event):
        try:
            if event.source is not None and event.source.name == self._name:
                self.heard.append(event.source.description)
        except Exception:
            pass

    def wait_for(self, text, times=1, seconds=WAIT_SECONDS):
        """Takes the events that have come in until `text` was heard `times` times; a Failure
        after `seconds`."""
        from gi.repository import GLib
        context = GLib.MainContext.default()

        def probe():
            while context.iteration(False):
                pass
            return self.heard.count(text) >= times

        try:
            wait_until(seconds, probe, "screen readers to be told %r %d times" % (text, times))
        except Failure:
            raise Failure("screen readers were told %s of %r; not %r %d times" % (self.heard or "nothing", self._name,
                                                                               text, times))

    def stop(self):
        _registry().Registry.deregisterEventListener(self._heard, self.EVENT)
