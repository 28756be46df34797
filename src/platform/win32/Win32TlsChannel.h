#pragma once

#include "platform/HttpTransport.h"

#include <memory>
#include <string>
#include <string_view>

namespace quorvik::win32 {

// The client side of one TLS connection through the system's secure channel (Schannel), with no
// socket of its own: the caller carries the bytes that it gives out and hands it what the server
// sends. TLS 1.2 or later only. The channel opens only once the server's certificate has been
// checked against the system's trusted roots and the host name (Win32ServerCertificate), so that
// nothing the caller seals can reach a server that is not the one it named.
class Win32TlsChannel {
public:
    enum class State {
        Handshaking, // the handshake runs: send what Begin and Take give out
        Open,        // the handshake is over and the certificate holds: Seal and Take carry data
        Closed,      // the server ended the channel in order
        Failed,      // no channel: the handshake or a record failed
        Refused,     // no channel: the handshake went through, but the server's certificate does not hold
    };

    explicit Win32TlsChannel(std::string host);
    ~Win32TlsChannel();
    Win32TlsChannel(const Win32TlsChannel&) = delete;
    Win32TlsChannel& operator=(const Win32TlsChannel&) = delete;

    // The first handshake message, to be sent once the connection stands. Empty when the channel
    // could not be set up (then the state is Failed).
    std::string Begin();
    // Takes what the server sent. Returns what must go back to it (handshake messages); the data
    // that the server's records carry is appended to `plain`.
    std::string Take(std::string_view received, std::string& plain);
    // The records that carry `plain` to the server. Only while Open.
    std::string Seal(std::string_view plain);
    State Now() const;
    // Why the certificate was refused, once Refused; None before.
    platform::CertificateFault Fault() const;

private:
    class Context;
    std::unique_ptr<Context> context_;
};

} // namespace quorvik::win32
