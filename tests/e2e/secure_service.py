"""Scripted services over https for the end-to-end tests, under a certificate authority of the test's own.

The authority (tests/support/tls/test-authority.py) is made for the run and bound over the system's
certificate bundle inside the test's own mount namespace, so that it is the only one the program
trusts there and nothing outside the namespace sees it. A TLS front on 127.0.0.1 shows one of its
certificates and carries the secure channel to a scripted service's plain port.
"""

import importlib.util
import os
import subprocess

from desktop import Skip

AUTHORITY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "tls", "test-authority.py")
# A name of the authority's trusted certificate, which the test's hosts file maps to 127.0.0.1.
SERVICE_NAME = "service.test"


def _load_authority():
    script = importlib.util.spec_from_file_location("test_authority", AUTHORITY)
    module = importlib.util.module_from_spec(script)
    script.loader.exec_module(module)
    return module


class TestAuthority:
    """Trusted from construction on, inside the test's mount namespace; raises Skip where it cannot be."""

    def __init__(self, work):
        self._module = _load_authority()
        if not os.path.isfile(self._module.BUNDLE):
            raise Skip("no system certificate bundle at %s to stand in for" % self._module.BUNDLE)
        folder = os.path.join(work, "tls")
        os.makedirs(folder)
        self._contexts = self._module.make_certificates(folder)
        result = subprocess.run(["mount", "--bind", os.path.join(folder, "bundle.pem"), self._module.BUNDLE],
                                stderr=subprocess.PIPE, timeout=10)
        if result.returncode != 0:
            raise Skip("cannot bind the test authority over %s: %s" % (self._module.BUNDLE,
                                                                     result.stderr.decode().strip()))

    def front(self, backend_port, certificate="trusted"):
        """The port of a TLS front that shows the certificate (a kind of test-authority.py's) and
        carries each connection to 127.0.0.1:backend_port."""
        return self._module.serve_port(self._contexts[certificate], backend_port)
