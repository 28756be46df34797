#!/usr/bin/env python3
"""The Windows build with a host in a Cloudflare zone, with nothing of the program faked.

quorvik.exe under Wine, on the private desktop, namespace and prefix of the Windows end-to-end test
(quorvik_wine_e2e.py), beside a settings file that names a Cloudflare host whose API is the scripted
stand-in of the Linux build's test (cloudflare_e2e.py) at 127.0.0.1:8246, with the same steps: the
zone and record look-ups and the change arrive byte for byte and the address is confirmed; after an
address change the change alone goes out with the ids found, is refused for its token, and the host
is held, so that a further change sends nothing.

Usage: cloudflare_wine_e2e.py --binary quorvik.exe --prefix BOOTED-PREFIX --version TEXT [--artifacts DIR]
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
from cloudflare_e2e import CloudflareSteps  # noqa: E402
from quorvik_wine_e2e import WineEndToEnd  # noqa: E402

TEST_SECONDS = 150


class WineCloudflareEndToEnd(CloudflareSteps, WineEndToEnd):
    def __init__(self, args, work):
        super().__init__(args, work, "cloudflare-wine-e2e")

    def run(self):
        self.network = shared.Network(self.work, None)
        self.start_the_api()
        self.bring_up_wine()
        # The connection type is set, so that the program starts without its question.
        self.write_settings("[config]\r\nconnection=1\r\n", "\r\n")
        self.start_program()
        self.window_goes_to_the_tray()
        self.the_update_is_confirmed()
        self.double_click_brings_it_back()
        self.a_refused_token_holds_the_host_across_an_address_change()
        self.close_ends_the_program()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--prefix", required=True, help="the Windows build's booted Wine prefix")
    parser.add_argument("--version", required=True, help="the program's version, as its User-Agent names it")
    parser.add_argument("--artifacts", default=os.environ.get("QUORVIK_ARTIFACTS") or tempfile.gettempdir())
    args = parser.parse_args()
    for path in ("binary", "prefix", "artifacts"):
        setattr(args, path, os.path.abspath(getattr(args, path)))

    if os.environ.get(shared.INSIDE_MARK) != "1":
        if not shutil.which("wine"):
            return shared.skip("Wine is not installed")
        return shared.run_in_namespace(sys.argv[1:], script=__file__, seconds=TEST_SECONDS)

    return shared.run_end_to_end(lambda work: WineCloudflareEndToEnd(args, work), "quorvik-cloudflare-wine-e2e-")


if __name__ == "__main__":
    sys.exit(main())
