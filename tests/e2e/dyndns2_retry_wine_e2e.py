#!/usr/bin/env python3
"""The Windows build with a dyndns2 provider that cannot be reached, then names another address.

quorvik.exe under Wine, on the private desktop, namespace and prefix of the Windows end-to-end test
(quorvik_wine_e2e.py), beside a settings file that names a dyndns2 host on a provider at
127.0.0.1:8245 that does not listen yet: the same steps as the Linux build's test
(dyndns2_retry_e2e.py). The first update finds no connection, the provider starts and is tried
again a minute later, its reply naming another address is not stored, and an address change is
sent at once and confirmed.

Usage: dyndns2_retry_wine_e2e.py --binary quorvik.exe --prefix BOOTED-PREFIX --service-base URL
                                 --version TEXT [--artifacts DIR]
Exit status: 0 passed, 1 failed, 77 skipped (the namespace, the X server or Wine cannot be had here).
"""

import argparse
import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import program_on_desktop as shared  # noqa: E402
from dyndns2_e2e import DynDns2EndToEnd  # noqa: E402
from dyndns2_retry_e2e import TEST_SECONDS, RetrySteps  # noqa: E402
from quorvik_wine_e2e import WineEndToEnd  # noqa: E402


class WineDynDns2RetryEndToEnd(RetrySteps, WineEndToEnd):
    # The connection type is set, so that the program starts without its question.
    settings_before = "[config]\r\nconnection=1\r\n"
    expected = DynDns2EndToEnd.expected
    expect_dyndns2_request = DynDns2EndToEnd.expect_dyndns2_request
    host_keys = DynDns2EndToEnd.host_keys
    secrets = DynDns2EndToEnd.secrets

    def __init__(self, args, work):
        super().__init__(args, work, "dyndns2-retry-wine-e2e")

    def run(self):
        self.network = shared.Network(self.work, None)
        self.bring_up_wine()
        self.write_settings("\r\n")
        self.start_program()
        self.window_goes_to_the_tray()
        self.an_unreached_provider_is_tried_again_after_a_minute()
        self.another_address_confirms_nothing()
        self.double_click_brings_it_back()
        self.an_address_change_is_sent_at_once()
        self.close_ends_the_program()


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

    return shared.run_end_to_end(lambda work: WineDynDns2RetryEndToEnd(args, work), "quorvik-dyndns2-retry-wine-e2e-")


if __name__ == "__main__":
    sys.exit(main())
