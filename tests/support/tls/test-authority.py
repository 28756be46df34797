#!/usr/bin/python3
"""Runs a test program with a certificate authority of its own as the system's only trusted one,
and a TLS front on 127.0.0.1 that puts a secure channel before the program's own scripted servers.

Usage: test-authority.py program [arguments...]

The authority is made afresh for each run and trusted for that run only: the script moves itself
into a private mount namespace (as root) and binds a bundle holding only that authority over
/etc/ssl/certs/ca-certificates.crt, where the system's TLS clients find their roots. Nothing
outside the program and its children sees it. Where that cannot be had (not root, no bundle to
cover), the program runs without the front and without QUORVIK_TLS_FRONT, and its TLS tests skip.

The program asks the front for a secure port by connecting to 127.0.0.1 at the port in
QUORVIK_TLS_FRONT and sending one line, "<certificate> <port>": the front answers with the number
of a new port where it accepts TLS with that certificate and carries what it decrypts, as it
comes, to 127.0.0.1:<port> and the answer back, closing, resetting or holding as that side does.
It connects there only once the client has sent data over the secure channel, so that a client
that gives up after the handshake leaves that side untouched. The certificates:
  trusted    for service.test and other.test, from the authority
  expired    the same, from the authority, out of date since yesterday
  wrong-name for elsewhere.test, from the authority
  untrusted  for service.test and other.test, from an authority that nobody trusts
  tls1.0     trusted, but the front speaks TLS 1.0 and nothing newer
  address    for the address 127.0.0.1 (an IP address entry), from the authority
  address-as-name  for "127.0.0.1" written as a DNS name, from the authority
"""

import datetime
import ipaddress
import os
import select
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import threading
import warnings

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID

BUNDLE = "/etc/ssl/certs/ca-certificates.crt"
INSIDE = "QUORVIK_TLS_AUTHORITY_INSIDE"
IDLE_SECONDS = 60  # a connection quiet for that long is dropped
RUN_SECONDS = 600  # the front never outlives this, whatever the program does


def name(text):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, text)])


def alternative_name(host):
    """An IP address entry for an ipaddress object, a DNS name entry for text."""
    if isinstance(host, str):
        return x509.DNSName(host)
    return x509.IPAddress(host)


def certificate(subject, key, issuer, issuer_key, days, hosts=None):
    """A certificate valid from days[0] to days[1] (counted from now)."""
    now = datetime.datetime.now(datetime.timezone.utc)
    builder = (x509.CertificateBuilder()
               .subject_name(name(subject))
               .issuer_name(name(issuer))
               .public_key(key.public_key())
               .serial_number(x509.random_serial_number())
               .not_valid_before(now + datetime.timedelta(days=days[0]))
               .not_valid_after(now + datetime.timedelta(days=days[1])))
    if hosts is None:
        builder = (builder
                   .add_extension(x509.BasicConstraints(ca=True, path_length=0), critical=True)
                   .add_extension(x509.KeyUsage(False, False, False, False, False, True, True, False, False),
                                  critical=True))
    else:
        builder = (builder
                   .add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
                   .add_extension(x509.SubjectAlternativeName([alternative_name(h) for h in hosts]), critical=False)
                   .add_extension(x509.ExtendedKeyUsage([ExtendedKeyUsageOID.SERVER_AUTH]), critical=False))
    return builder.sign(issuer_key, hashes.SHA256())


def pem(item):
    if isinstance(item, x509.Certificate):
        return item.public_bytes(serialization.Encoding.PEM)
    return item.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                              serialization.NoEncryption())


def make_certificates(folder):
    """Writes the bundle and one key and chain per certificate kind; returns the servers' contexts."""
    def authority(label):
        key = ec.generate_private_key(ec.SECP256R1())
        return label, key, certificate(label, key, label, key, (-1, 30))

    trusted_ca = authority("Quorvik Test Authority")
    stranger_ca = authority("Quorvik Stranger Authority")
    with open(os.path.join(folder, "bundle.pem"), "wb") as bundle:
        bundle.write(pem(trusted_ca[2]))
    service = ["service.test", "other.test"]
    leaves = {
        "trusted": (trusted_ca, service, (-1, 1)),
        "expired": (trusted_ca, service, (-30, -1)),
        "wrong-name": (trusted_ca, ["elsewhere.test"], (-1, 1)),
        "untrusted": (stranger_ca, service, (-1, 1)),
        "address": (trusted_ca, [ipaddress.IPv4Address("127.0.0.1")], (-1, 1)),
        "address-as-name": (trusted_ca, ["127.0.0.1"], (-1, 1)),
    }
    contexts = {}
    for kind, ((issuer, issuer_key, issuer_cert), hosts, days) in leaves.items():
        key = ec.generate_private_key(ec.SECP256R1())
        leaf = certificate(str(hosts[0]), key, issuer, issuer_key, days, hosts)
        chain = os.path.join(folder, kind + ".pem")
        with open(chain, "wb") as out:
            out.write(pem(key) + pem(leaf) + pem(issuer_cert))
        contexts[kind] = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        contexts[kind].load_cert_chain(chain)
    old = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    warnings.simplefilter("ignore", DeprecationWarning)  # TLS 1.0 is what this server is for
    old.minimum_version = old.maximum_version = ssl.TLSVersion.TLSv1
    old.set_ciphers("DEFAULT:@SECLEVEL=0")
    old.load_cert_chain(os.path.join(folder, "trusted.pem"))
    contexts["tls1.0"] = old
    return contexts


def reset(sock):
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    sock.close()


def carry(raw, context, backend_port):
    """One client: the handshake, then both ways until one side ends."""
    raw.settimeout(IDLE_SECONDS)
    try:
        tls = context.wrap_socket(raw, server_side=True)
    except (OSError, ssl.SSLError):
        raw.close()
        return
    backend = None
    try:
        while True:
            if tls.pending():
                ready = [tls]
            else:
                ready, _, _ = select.select([tls] + ([backend] if backend else []), [], [], IDLE_SECONDS)
            if not ready:
                break
            if tls in ready:
                data = tls.recv(65536)
                if not data:
                    break
                if backend is None:
                    backend = socket.create_connection(("127.0.0.1", backend_port), timeout=IDLE_SECONDS)
                backend.sendall(data)
            if backend in ready:
                try:
                    data = backend.recv(65536)
                except ConnectionResetError:
                    reset(tls)
                    return
                if not data:
                    # The reply ends here, in order: close_notify, without waiting for the
                    # client's own.
                    tls.setblocking(False)
                    try:
                        tls.unwrap()
                    except (OSError, ssl.SSLError):
                        pass
                    break
                tls.sendall(data)
    except (OSError, ssl.SSLError):
        pass
    finally:
        if backend:
            backend.close()
        tls.close()


def serve_port(context, backend_port):
    listener = socket.create_server(("127.0.0.1", 0))
    def accept():
        while True:
            raw, _ = listener.accept()
            threading.Thread(target=carry, args=(raw, context, backend_port), daemon=True).start()
    threading.Thread(target=accept, daemon=True).start()
    return listener.getsockname()[1]


def control(listener, contexts):
    while True:
        conn, _ = listener.accept()
        with conn:
            conn.settimeout(5)
            try:
                kind, port = conn.makefile().readline().split()
                conn.sendall(b"%d\n" % serve_port(contexts[kind], int(port)))
            except (OSError, ValueError, KeyError):
                pass


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    if os.environ.get(INSIDE) != "1":
        if os.geteuid() != 0 or not os.path.isfile(BUNDLE):
            print("test-authority: needs root and %s; the TLS tests skip" % BUNDLE, file=sys.stderr)
            os.execvp(sys.argv[1], sys.argv[1:])
        os.environ[INSIDE] = "1"
        os.execvp("unshare", ["unshare", "--mount", "--propagation", "private", sys.executable] + sys.argv)
    with tempfile.TemporaryDirectory(prefix="quorvik-tls-") as folder:
        contexts = make_certificates(folder)
        subprocess.run(["mount", "--bind", os.path.join(folder, "bundle.pem"), BUNDLE], check=True)
        listener = socket.create_server(("127.0.0.1", 0))
        threading.Thread(target=control, args=(listener, contexts), daemon=True).start()
        env = dict(os.environ, QUORVIK_TLS_FRONT=str(listener.getsockname()[1]))
        del env[INSIDE]
        try:
            code = subprocess.run(sys.argv[1:], env=env, timeout=RUN_SECONDS).returncode
        except subprocess.TimeoutExpired:
            code = 124
    sys.exit(code)


if __name__ == "__main__":
    main()
