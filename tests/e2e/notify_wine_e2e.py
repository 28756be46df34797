#!/usr/bin/env python3
"""The Windows build's balloon for a refused host and for its recovery, with nothing of the program faked.

quorvik.exe under Wine, on the private desktop, namespace and prefix of the Windows end-to-end test
(quorvik_wine_e2e.py), beside a settings file with notify=1 and a dyndns2 host on a scripted
provider at 127.0.0.1:8245. Wine's tray (explorer's "Wine System Tray") shows an icon's balloon as
a balloon tooltip whose words it gives to the tooltip control: the program runs with Wine's
"tooltips" debug channel, which logs each title and text that a tooltip is given, and the test
reads the balloon's words there. The provider refuses the host ("badauth"): one balloon names the
host and the refusal; the user gives it a new password with Edit, the provider confirms it
("good") and one balloon tells of the recovery. The same once more after an address change. No
balloon holds a password.

Usage: notify_wine_e2e.py --binary quorvik.exe --prefix BOOTED-PREFIX --service-base URL
                          --version TEXT [--artifacts DIR]
Exit status: 0 passed, 1 failed, 77 skipped (the namespace, the X server or Wine cannot be had here).
"""

import argparse
import os
import re
import shutil
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import program_on_desktop as shared  # noqa: E402
from desktop import Failure, wait_until  # noqa: E402
from dyndns2_e2e import HOST, LOGIN, PROVIDER, DynDns2EndToEnd  # noqa: E402
from notify_e2e import PASSWORDS, RECOVERED, REFUSED  # noqa: E402
from quorvik_wine_e2e import WineEndToEnd, in_page  # noqa: E402
from update_service import Reply, UpdateService  # noqa: E402

TEST_SECONDS = 200
CMD_EDIT = in_page(168 + 37, 64 + 20)
# How long a step that must show no balloon is watched for one all the same.
QUIET_SECONDS = 3
# Wine's log of a tooltip given its title, and of a tool given its text: a balloon is one of each.
TITLE_LINE = re.compile(r'trace:tooltips:TOOLTIPS_SetTitleT hwnd = (\S+), title = L"((?:[^"\\]|\\.)*)"')
TEXT_LINE = re.compile(r'trace:tooltips:TOOLTIPS_AddToolT add text L"((?:[^"\\]|\\.)*)"')


def unescaped(text):
    """A string as Wine's debug log quotes it, back as it was."""
    return re.sub(r"\\(.)", lambda match: {"n": "\n", "t": "\t", "r": "\r"}.get(match.group(1), match.group(1)),
                  text)


class WineNotifyEndToEnd(WineEndToEnd):
    expected = DynDns2EndToEnd.expected
    expect_dyndns2_request = DynDns2EndToEnd.expect_dyndns2_request
    host_keys = DynDns2EndToEnd.host_keys
    secrets = PASSWORDS

    def __init__(self, args, work):
        super().__init__(args, work, "notify-wine-e2e")

    def run(self):
        self.network = shared.Network(self.work, None)
        self.replies = [Reply("badauth"), Reply("good " + shared.FIRST_ADDRESS),
                        Reply("badauth"), Reply("good " + shared.SECOND_ADDRESS)]
        try:
            self.service = UpdateService(PROVIDER[0], PROVIDER[1], self.replies)
        except OSError as error:
            raise Failure("the scripted provider cannot listen on %s:%d: %s" % (PROVIDER + (error,)))
        self.bring_up_wine()
        self.write_settings_file("[config]\r\nconnection=1\r\nnotify=1\r\n[%s]\r\npassword=%s\r\nprotocol=dyndns2\r\n"
                                 "server=http://%s:%d\r\nlogin=%s\r\n"
                                 % (HOST, PASSWORDS[0], PROVIDER[0], PROVIDER[1], LOGIN))
        self.start_program()
        self.window_goes_to_the_tray()
        self.refusal_is_shown_once(1, shared.FIRST_ADDRESS, PASSWORDS[0], shown_before=0)
        self.double_click_brings_it_back()
        self.recovery_is_shown_once(2, shared.FIRST_ADDRESS, PASSWORDS[1], shown_before=1)
        self.network.point_name_at(shared.SECOND_ADDRESS)
        self.refusal_is_shown_once(3, shared.SECOND_ADDRESS, PASSWORDS[1], shown_before=2)
        self.recovery_is_shown_once(4, shared.SECOND_ADDRESS, PASSWORDS[2], shown_before=3)
        self.close_ends_the_program()

    def start_program(self):
        env = dict(self.prefix.env(self.desktop.env), WINEDEBUG="-all,+tooltips")
        self.quorvik = self.processes.start("quorvik", self.prefix.command(self.binary), env, self.log_path)

    # -- the balloons ---------------------------------------------------------------------------

    def balloons(self):
        """(title, text) of every balloon that Wine's tray showed, in order. The tray makes a
        balloon tooltip for each, gives it its text and then its title, on its own thread: the
        text is the last one that thread gave before the title."""
        with open(self.log_path, errors="replace") as log:
            lines = log.read().splitlines()
        shown = []
        texts = {}  # the last text that each thread gave a tooltip
        for line in lines:
            thread = line.split(":", 1)[0]
            text = TEXT_LINE.search(line)
            if text:
                texts[thread] = unescaped(text.group(1))
                continue
            title = TITLE_LINE.search(line)
            if title:
                shown.append((unescaped(title.group(2)), texts.get(thread)))
        return shown

    def expect_balloons(self, count, what):
        wait_until(15, lambda: len(self.balloons()) >= count, what)
        time.sleep(QUIET_SECONDS)
        shown = self.balloons()
        if len(shown) != count:
            raise Failure("%d balloons after %s, not %d: %r" % (len(shown), what, count, shown))
        return shown[-1]

    def refusal_is_shown_once(self, number, address, password, shown_before):
        self.expect_dyndns2_request(number, address, password)
        wait_until(5, lambda: self.host_keys().get("refused", "").startswith("badauth "), "the host to be held")
        self.expect_balloon(self.expect_balloons(shown_before + 1, "refusal %d" % number), REFUSED)

    def recovery_is_shown_once(self, number, address, password, shown_before):
        self.give_a_new_password(password)
        self.expect_dyndns2_request(number, address, password)
        wait_until(5, lambda: "refused" not in self.host_keys(), "the confirmed update to lift the hold")
        self.expect_balloon(self.expect_balloons(shown_before + 1, "the recovery of update %d" % number),
                            dict(RECOVERED, body="Host points to: " + address))

    def expect_balloon(self, balloon, words):
        if balloon != (words["summary"], words["body"]):
            raise Failure("the balloon reads %r, not %r" % (balloon, (words["summary"], words["body"])))

    def give_a_new_password(self, password):
        self.open_page("Hosts")
        self.desktop.click(self.window, *self.first_host)
        self.desktop.click(self.window, *CMD_EDIT)
        prompt = wait_until(15, lambda: self.desktop.visible_windows("^Enter Password"), "the Edit prompt")[0]
        for key in self.select_all_keys:
            self.desktop.key(prompt, key)
        self.desktop.type_text(prompt, password)
        self.desktop.key(prompt, "Return")
        confirm = wait_until(15, lambda: self.desktop.visible_windows("^Please Verify"), "the Edit confirmation")[0]
        self.answer_box(confirm, "y")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--prefix", required=True, help="the Windows build's booted Wine prefix")
    parser.add_argument("--service-base", required=True)
    parser.add_argument("--version", required=True, help="the program's version, as its User-Agent names it")
    parser.add_argument("--artifacts", default=os.environ.get("QUORVIK_ARTIFACTS") or tempfile.gettempdir())
    args = parser.parse_args()
    for path in ("binary", "prefix", "artifacts"):
        setattr(args, path, os.path.abspath(getattr(args, path)))

    if os.environ.get(shared.INSIDE_MARK) != "1":
        if not shutil.which("wine"):
            return shared.skip("Wine is not installed")
        return shared.run_in_namespace(sys.argv[1:], script=__file__, seconds=TEST_SECONDS)

    return shared.run_end_to_end(lambda work: WineNotifyEndToEnd(args, work), "quorvik-notify-wine-e2e-")


if __name__ == "__main__":
    sys.exit(main())
