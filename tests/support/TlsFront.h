#pragma once

#include <optional>
#include <string>

namespace quorvik::test {

// The certificates that the TLS front can show (tests/support/tls/test-authority.py, which runs
// the test program with its own authority trusted as the system's only one).
enum class TlsCertificate {
    Trusted,       // for service.test and other.test, from the trusted authority
    Expired,       // the same names and authority, out of date
    WrongName,     // for elsewhere.test only
    Untrusted,     // for service.test and other.test, from an authority that nobody trusts
    Tls10Only,     // trusted, but the front speaks nothing newer than TLS 1.0
    Address,       // for the address 127.0.0.1 (an IP address entry), from the trusted authority
    AddressAsName, // for "127.0.0.1" written as a DNS name, from the trusted authority
};

// Whether the test program runs under the test authority, with its TLS front to ask.
bool TlsFrontAvailable();

// A new port on 127.0.0.1 where the front accepts TLS with that certificate and carries the
// exchange to the loopback server at `backendPort` (a ScriptedHttpServer's), connecting there only
// once the client has sent data through the secure channel. No value without the front.
std::optional<int> TlsFrontPort(TlsCertificate certificate, int backendPort);

} // namespace quorvik::test
