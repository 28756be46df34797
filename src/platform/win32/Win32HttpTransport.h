#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/HttpTransport.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quorvik::win32 {

struct Win32HttpTransportOptions {
    // Host names that resolve to the address given, or do not resolve (no value), without asking
    // the system: lets tests use names of their own on 127.0.0.1.
    std::map<std::string, std::optional<std::string>> fixedHosts;
};

// HTTP/1.0 on Windows Sockets, driven by window messages on the user-interface thread: the name
// lookup (WSAAsyncGetHostByName), the connection, the sending and the reading (WSAAsyncSelect) and
// the three time-outs (SetTimer) all arrive as messages to a hidden window of its own, and the
// reply goes to `done` from there, through the exception guard. The request goes out as the
// caller composed it: the request line, the header lines in their order, an empty line and the
// body. An https address goes through the system's secure channel (Win32TlsChannel) on the same socket and
// messages; its handshake counts as part of connecting, and a handshake that fails is a failed
// connection, a certificate that does not hold a refused one, with nothing of the request sent.
class Win32HttpTransport : public platform::IHttpTransport {
public:
    explicit Win32HttpTransport(const platform::ExceptionGuard& guard, Win32HttpTransportOptions options = {});
    ~Win32HttpTransport() override;
    Win32HttpTransport(const Win32HttpTransport&) = delete;
    Win32HttpTransport& operator=(const Win32HttpTransport&) = delete;

    void Get(platform::HttpRequest request, std::function<void(platform::HttpReply)> done) override;
    void Cancel() override;

    class Exchange;

private:
    const platform::ExceptionGuard& guard_;
    Win32HttpTransportOptions options_;
    std::unique_ptr<Exchange> exchange_;
};

} // namespace quorvik::win32
