"""The Qt form dialog as a screen reader's user meets it: form_dialog_demo on the test desktop,
every control found by its accessible name over AT-SPI, fields typed and picked, Test pressed and
its later outcome read, OK refused once and then accepted, and the texts the program saw checked;
then a second run given up with Escape.

Usage: form_dialog_test.py --demo PATH. Exits 77 where the desktop or AT-SPI cannot run.
"""

import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "desktop"))

import accessible  # noqa: E402
from desktop import Desktop, Failure, Processes, Skip, wait_until  # noqa: E402

TITLE = "Sample Form"
APPLICATION = "form-dialog-demo"


def start_demo(demo, bus, processes, work, run):
    env = bus.program_env()
    env["QT_QPA_PLATFORM"] = "xcb"
    output = os.path.join(work, "demo-%d.out" % run)
    process = processes.start("form dialog demo", [demo], env, output)
    return process, output


def ended_with(process, output):
    try:
        process.wait(timeout=accessible.WAIT_SECONDS)
    except subprocess.TimeoutExpired:
        raise Failure("the demo did not end after its dialog closed")
    with open(output) as lines:
        return [line.rstrip("\n") for line in lines if "=" in line and not line.startswith("QStandardPaths")]


def press_closing(node):
    """Presses a button that ends the program: its answer may never come."""
    try:
        accessible.press(node)
    except Exception:
        pass


def fill_in_and_accept(desktop, bus, processes, demo, work):
    process, output = start_demo(demo, bus, processes, work, 1)
    app = accessible.application(APPLICATION)
    win = accessible.window(app, TITLE)
    unnamed = accessible.unnamed_controls(win)
    if unnamed:
        raise Failure("controls without an accessible name: %s" % ", ".join(unnamed))
    x_window = wait_until(accessible.WAIT_SECONDS, lambda: desktop.visible_windows("^%s$" % TITLE),
                          "the dialog's X window")[0]

    provider = accessible.control(win, "combo box", "Built-in")
    if accessible.combo_items(provider) != ["Built-in", "dyndns2 server", "Custom URL"]:
        raise Failure("the provider's items: %s" % accessible.combo_items(provider))
    server = accessible.control(win, "text", "Server:")
    accessible.pick(desktop, x_window, provider, "Custom URL")
    wait_until(accessible.WAIT_SECONDS, lambda: not accessible.is_showing(server), "the server field to hide")
    accessible.pick(desktop, x_window, provider, "dyndns2 server")
    wait_until(accessible.WAIT_SECONDS, lambda: accessible.is_showing(server), "the server field to show again")
    accessible.set_text(desktop, x_window, server, "members.example.net")
    accessible.set_text(desktop, x_window, accessible.control(win, "text", "Login:"), "alice")
    secret = accessible.control(win, "password text", "Password:")
    accessible.set_text(desktop, x_window, secret, "s3cret")
    # A masked field gives screen readers nothing of what was typed.
    if accessible.text_of(secret) != "":
        raise Failure("the masked password reads %r over AT-SPI" % accessible.text_of(secret))
    accessible.press(accessible.control(win, "check box", "Show password"))
    accessible.set_text(desktop, x_window, accessible.control(win, "spin button", "Refresh (days):"), "30")
    note = accessible.control(win, "text", "Settings file:")
    if accessible.text_of(note) != "/tmp/quorvik-demo/quorvik.ini":
        raise Failure("the settings file reads %r" % accessible.text_of(note))

    if accessible.outcome(win) != "":
        raise Failure("an outcome before any: %r" % accessible.outcome(win))
    announcements = accessible.Announcements()
    test = accessible.control(win, "push button", "Test")
    accessible.press(test)
    accessible.wait_for_outcome(win, "Test passed for alice.")
    announcements.wait_for("Test passed for alice.")
    # The same words for a second test are told again, so that the user learns that it has
    # ended too; and each outcome once.
    accessible.press(test)
    announcements.wait_for("Test passed for alice.", times=2)
    announcements.stop()
    if announcements.heard != ["Test passed for alice."] * 2:
        raise Failure("screen readers were told %s; each outcome once" % announcements.heard)
    ok = accessible.control(win, "push button", "OK")
    accessible.press(ok)
    accessible.wait_for_outcome(win, "Not saved yet: press OK once more.")
    if not accessible.is_showing(win):
        raise Failure("the dialog closed on a refused OK")
    press_closing(ok)
    lines = ended_with(process, output)
    expected = ["result=Accepted", "provider=dyndns2 server", "server=members.example.net", "login=alice",
                "secret=s3cret", "show=1", "refresh=30", "file=/tmp/quorvik-demo/quorvik.ini"]
    if lines != expected:
        raise Failure("the demo printed %s; wanted %s" % (lines, expected))


def escape(desktop, bus, processes, demo, work):
    process, output = start_demo(demo, bus, processes, work, 2)
    win = accessible.window(accessible.application(APPLICATION), TITLE)
    x_window = wait_until(accessible.WAIT_SECONDS, lambda: desktop.visible_windows("^%s$" % TITLE),
                          "the dialog's X window")[0]
    accessible.set_text(desktop, x_window, accessible.control(win, "text", "Login:"), "given up")
    desktop.key(x_window, "Escape")
    lines = ended_with(process, output)
    if lines != ["result=Cancelled"]:
        raise Failure("after Escape the demo printed %s" % lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--demo", required=True)
    args = parser.parse_args()
    processes = Processes()
    with tempfile.TemporaryDirectory(prefix="quorvik-form-") as work:
        try:
            desktop = Desktop(work, processes)
            desktop.start(tray="none")
            bus = accessible.AccessibilityBus(desktop, processes)
            bus.start()
            fill_in_and_accept(desktop, bus, processes, args.demo, work)
            escape(desktop, bus, processes, args.demo, work)
        except Skip as skip:
            print("SKIP: %s" % skip)
            return 77
        except Failure as failure:
            print("FAIL: %s" % failure)
            return 1
        finally:
            processes.stop_all()
    print("the form dialog answered its user over AT-SPI, twice")
    return 0


if __name__ == "__main__":
    sys.exit(main())
