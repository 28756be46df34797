"""A scripted dynamic DNS update service for the desktop tests.

It listens on one loopback address, records the exact bytes of every request it receives and
answers each from its script: the n-th request gets the n-th scripted reply, every later one the
last. A reply may be held back until the test releases it, so that the test can look at the
program while its request is in flight.
"""

import socket
import threading
import time

# Bounds, so that a client that misbehaves can never keep the test waiting.
REQUEST_LIMIT = 64 * 1024
READ_SECONDS = 5.0
HOLD_SECONDS = 20.0
MAX_CONNECTIONS = 50


class Reply:
    def __init__(self, body, status="200 OK", held=False):
        self.body = body
        self.status = status
        self.release = threading.Event()
        if not held:
            self.release.set()

    def bytes(self):
        body = self.body.encode("latin-1")
        head = (
            "HTTP/1.0 " + self.status + "\r\n"
            "Content-Type: text/html\r\n"
            "Content-Length: " + str(len(body)) + "\r\n"
            "\r\n"
        )
        return head.encode("latin-1") + body


def page(code):
    """The reply code the way the service sends it: inside a small HTML page."""
    return "<html><head></head><body>\r\n" + code + "\r\n</body></html>\r\n"


class UpdateService:
    def __init__(self, address, port, script):
        self._script = list(script)
        self._requests = []
        self._lock = threading.Lock()
        self._arrived = threading.Condition(self._lock)
        self._stop = threading.Event()
        self._listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self._listener.bind((address, port))
        self._listener.listen(4)
        self._listener.settimeout(0.2)
        self._thread = threading.Thread(target=self._serve, name="update-service", daemon=True)
        self._thread.start()

    def requests(self):
        with self._lock:
            return list(self._requests)

    def wait_for_request(self, count, seconds):
        """The first `count` requests once that many have arrived, or None after `seconds`."""
        deadline = time.monotonic() + seconds
        with self._arrived:
            while len(self._requests) < count:
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self._arrived.wait(left)
            return list(self._requests[:count])

    def stop(self):
        self._stop.set()
        for reply in self._script:
            reply.release.set()
        self._thread.join(timeout=HOLD_SECONDS + READ_SECONDS + 2)
        self._listener.close()

    def _serve(self):
        served = 0
        while not self._stop.is_set() and served < MAX_CONNECTIONS:
            try:
                connection, _ = self._listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            with connection:
                request = self._read_request(connection)
                with self._arrived:
                    self._requests.append(request)
                    self._arrived.notify_all()
                reply = self._script[min(served, len(self._script) - 1)]
                served += 1
                reply.release.wait(HOLD_SECONDS)
                try:
                    connection.sendall(reply.bytes())
                except OSError:
                    pass

    @staticmethod
    def _read_request(connection):
        connection.settimeout(READ_SECONDS)
        data = b""
        deadline = time.monotonic() + READ_SECONDS
        while b"\r\n\r\n" not in data and len(data) < REQUEST_LIMIT and time.monotonic() < deadline:
            try:
                chunk = connection.recv(4096)
            except OSError:
                break
            if not chunk:
                break
            data += chunk
        return data
