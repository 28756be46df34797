"""A scripted dynamic DNS update service for the desktop tests and the benchmarks.

It listens on one loopback address, records the exact bytes of every request it receives and
answers each from its script: the n-th request gets the n-th scripted reply, every later one the
last. A reply may be held back until the test releases it, so that the test can look at the
program while its request is in flight.

The serving is the tests' one loopback HTTP server, run as the program scripted_http_service
(tests/support/service): its path comes from the argument `program` or from the environment
variable QUORVIK_SCRIPTED_SERVICE, which the build sets for its tests.
"""

import os
import subprocess
import threading
import time

# Bounds, so that a program that misbehaves can never keep the test waiting.
START_SECONDS = 10.0
STOP_SECONDS = 10.0


class Release:
    """Lets a held reply go: set() once the service runs (before that, the reply is not held)."""

    def __init__(self, held):
        self._service = None
        self._index = None
        self._set = not held

    def set(self):
        self._set = True
        if self._service:
            self._service._release(self._index)

    def _bind(self, service, index):
        self._service, self._index = service, index
        return not self._set


class Reply:
    def __init__(self, body, status="200 OK", held=False, headers=()):
        """`headers`: further header lines ("Location: ..."), without their line ends."""
        self.body = body
        self.status = status
        self.headers = list(headers)
        self.release = Release(held)

    def bytes(self):
        body = self.body.encode("latin-1")
        head = (
            "HTTP/1.0 " + self.status + "\r\n"
            + "".join(line + "\r\n" for line in self.headers)
            + "Content-Type: text/html\r\n"
            "Content-Length: " + str(len(body)) + "\r\n"
            "\r\n"
        )
        return head.encode("latin-1") + body


def page(code):
    """The reply code the way the service sends it: inside a small HTML page."""
    return "<html><head></head><body>\r\n" + code + "\r\n</body></html>\r\n"


class UpdateService:
    def __init__(self, address, port, script, program=None):
        """Serves `script` (Replies) on address:port; raises OSError when it cannot listen there."""
        program = program or os.environ.get("QUORVIK_SCRIPTED_SERVICE")
        if not program or not os.access(program, os.X_OK):
            raise OSError("no scripted_http_service program (QUORVIK_SCRIPTED_SERVICE=%r)" % program)
        self._script = list(script)
        self._arrivals = []  # (monotonic seconds, request bytes)
        self._lock = threading.Lock()
        self._arrived = threading.Condition(self._lock)
        self._process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         stderr=subprocess.PIPE, text=True, bufsize=1)
        held = [reply.release._bind(self, index) for index, reply in enumerate(self._script)]
        for reply, is_held in zip(self._script, held):
            self._send("reply %s%s" % (reply.bytes().hex(), " held" if is_held else ""))
        self._send("listen %s %d" % (address, port))
        self.port = self._await_listening()
        self._reader = threading.Thread(target=self._read, name="update-service", daemon=True)
        self._reader.start()

    def requests(self):
        with self._lock:
            return [request for _, request in self._arrivals]

    def arrivals(self):
        """(time.monotonic() at arrival, request bytes) of every request so far."""
        with self._lock:
            return list(self._arrivals)

    def wait_for_request(self, count, seconds):
        """The first `count` requests once that many have arrived, or None after `seconds`."""
        arrivals = self.wait_for(lambda arrivals: len(arrivals) >= count, seconds)
        return None if arrivals is None else [request for _, request in arrivals[:count]]

    def wait_for(self, enough, seconds):
        """All arrivals once enough(arrivals) holds, or None after `seconds`."""
        deadline = time.monotonic() + seconds
        with self._arrived:
            while not enough(self._arrivals):
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self._arrived.wait(left)
            return list(self._arrivals)

    def stop(self):
        # The end of its input ends the program, held replies and all.
        try:
            self._process.stdin.close()
        except OSError:
            pass
        try:
            self._process.wait(STOP_SECONDS)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait(STOP_SECONDS)

    def _send(self, line):
        try:
            self._process.stdin.write(line + "\n")
            self._process.stdin.flush()
        except OSError:
            pass  # it has ended: the waits for its lines say so

    def _release(self, index):
        self._send("release %d" % index)

    def _await_listening(self):
        result = {}

        def first_line():
            result["line"] = self._process.stdout.readline()

        reader = threading.Thread(target=first_line, daemon=True)
        reader.start()
        reader.join(START_SECONDS)
        words = result.get("line", "").split()
        if len(words) == 2 and words[0] == "listening":
            return int(words[1])
        self.stop()
        raise OSError("the scripted service did not listen: " + self._process.stderr.read().strip())

    def _read(self):
        for line in self._process.stdout:
            words = line.split()
            if len(words) == 3 and words[0] == "request":
                arrival = (int(words[1]) / 1e9, bytes.fromhex(words[2]))
            elif len(words) == 2 and words[0] == "request":
                arrival = (int(words[1]) / 1e9, b"")
            else:
                continue
            with self._arrived:
                self._arrivals.append(arrival)
                self._arrived.notify_all()
