#include "platform/win32/Win32HttpTransport.h"

#include "http/HttpReplyReader.h"
#include "http/HttpUrl.h"
#include "platform/win32/Win32TlsChannel.h"
#include "platform/win32/Win32Window.h"

#include <winsock2.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace quorvik::win32 {

using platform::HttpReply;
using platform::HttpRequest;
using platform::HttpTransportResult;
using Clock = std::chrono::steady_clock;

namespace {

constexpr UINT kLookupDone = WM_APP + 1;
constexpr UINT kFinishLater = WM_APP + 2;
// Each exchange's socket messages come under a number of their own, so that a message still
// queued for an earlier socket (whose number the system may give out again) is never taken for
// one of the current socket's.
constexpr UINT kSocketFirst = WM_APP + 0x100;
constexpr UINT kSocketCount = 0x100;

constexpr UINT_PTR kLookupTimer = 1;
constexpr UINT_PTR kConnectTimer = 2;
constexpr UINT_PTR kTotalTimer = 3;

constexpr WORD kWinsockVersion = 0x0101; // 1.1
constexpr u_short kHttpPort = 80;
constexpr u_short kHttpsPort = 443;

UINT TimerMs(std::chrono::milliseconds time) {
    return static_cast<UINT>(std::max<std::chrono::milliseconds::rep>(time.count(), USER_TIMER_MINIMUM));
}

} // namespace

// One request, from the lookup to the reply, on the transport's hidden window.
class Win32HttpTransport::Exchange : public Win32MessageTarget {
public:
    Exchange(const platform::ExceptionGuard& guard, const Win32HttpTransportOptions& options)
        : guard_(guard), options_(options) {
        WSADATA data{};
        started_ = WSAStartup(kWinsockVersion, &data) == 0;
        window_ = CreateHiddenWindow(*this);
    }

    ~Exchange() {
        Stop();
        if (window_ != nullptr) {
            DestroyWindow(window_);
        }
        if (started_) {
            WSACleanup();
        }
    }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    void Start(HttpRequest request, std::function<void(HttpReply)> done) {
        Stop();
        request_ = std::move(request);
        done_ = std::move(done);
        began_ = Clock::now();
        reader_ = std::make_unique<HttpReplyReader>(request_.maxBodyBytes);
        ++generation_;
        if (window_ == nullptr || !started_) {
            FinishLater(HttpTransportResult::Failed);
            return;
        }
        SetTimer(window_, kTotalTimer, TimerMs(request_.totalTimeout), nullptr);
        const std::optional<HttpUrl> url = ParseHttpUrl(request_.url);
        if (!url) {
            FinishLater(HttpTransportResult::Failed);
            return;
        }
        const bool secure = url->scheme == "https";
        port_ = !url->port.empty() ? static_cast<u_short>(std::stoul(url->port)) : secure ? kHttpsPort : kHttpPort;
        tls_ = secure ? std::make_unique<Win32TlsChannel>(url->host) : nullptr;
        secured_ = false;
        requestBytes_ = std::string(platform::HttpMethodName(request_.method)) + " " + url->pathAndQuery +
                        (request_.version == platform::HttpVersion::Http11 ? " HTTP/1.1\r\n" : " HTTP/1.0\r\n");
        for (const std::string& line : request_.headerLines) {
            requestBytes_ += line + "\r\n";
        }
        requestBytes_ += "\r\n";
        if (request_.method != platform::HttpMethod::Get) {
            requestBytes_ += request_.body;
        }
        outgoing_.clear();
        sent_ = 0;
        Resolve(url->host);
    }

    void Stop() {
        running_ = false;
        done_ = nullptr;
        if (lookup_ != nullptr) {
            WSACancelAsyncRequest(lookup_);
            lookup_ = nullptr;
        }
        if (socket_ != INVALID_SOCKET) {
            closesocket(socket_);
            socket_ = INVALID_SOCKET;
        }
        if (window_ != nullptr) {
            KillTimer(window_, kLookupTimer);
            KillTimer(window_, kConnectTimer);
            KillTimer(window_, kTotalTimer);
        }
    }

    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept override {
        if (message == kLookupDone) {
            guard_.Run([&] { LookedUp(reinterpret_cast<HANDLE>(wParam), lParam); });
        } else if (message == kSocketMessage()) {
            guard_.Run([&] { OnSocket(static_cast<SOCKET>(wParam), lParam); });
        } else if (message == kFinishLater) {
            guard_.Run([&] {
                if (running_ && wParam == generation_) {
                    Finish(pending_);
                }
            });
        } else if (message == WM_TIMER) {
            guard_.Run([&] { TimedOut(wParam); });
        } else {
            return DefWindowProcA(window, message, wParam, lParam);
        }
        return 0;
    }

private:
    UINT kSocketMessage() const { return kSocketFirst + static_cast<UINT>(generation_ % kSocketCount); }

    void Resolve(const std::string& host) {
        running_ = true;
        if (const auto fixed = options_.fixedHosts.find(host); fixed != options_.fixedHosts.end()) {
            if (!fixed->second) {
                FinishLater(HttpTransportResult::HostNotFound);
                return;
            }
            ConnectTo(inet_addr(fixed->second->c_str()));
            return;
        }
        // An address written as one needs no lookup.
        if (const unsigned long literal = inet_addr(host.c_str()); literal != INADDR_NONE) {
            ConnectTo(literal);
            return;
        }
        SetTimer(window_, kLookupTimer, TimerMs(request_.lookupTimeout), nullptr);
        lookup_ = WSAAsyncGetHostByName(window_, kLookupDone, host.c_str(), hostEntry_.data(),
                                        static_cast<int>(hostEntry_.size()));
        if (lookup_ == nullptr) {
            FinishLater(HttpTransportResult::HostNotFound);
        }
    }

    void LookedUp(HANDLE lookup, LPARAM lParam) {
        if (!running_ || lookup != lookup_) {
            return;
        }
        lookup_ = nullptr;
        KillTimer(window_, kLookupTimer);
        const auto* entry = reinterpret_cast<const hostent*>(hostEntry_.data());
        if (WSAGETASYNCERROR(lParam) != 0 || entry->h_addrtype != AF_INET || entry->h_addr_list[0] == nullptr) {
            Finish(HttpTransportResult::HostNotFound);
            return;
        }
        unsigned long address = 0;
        std::memcpy(&address, entry->h_addr_list[0], sizeof address);
        ConnectTo(address);
    }

    void ConnectTo(unsigned long address) {
        socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (socket_ == INVALID_SOCKET) {
            FinishLater(HttpTransportResult::ConnectFailed);
            return;
        }
        // From here on the socket does not block, and tells its events as messages.
        if (WSAAsyncSelect(socket_, window_, kSocketMessage(), FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE) != 0) {
            FinishLater(HttpTransportResult::Failed);
            return;
        }
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(port_);
        peer.sin_addr.s_addr = address;
        SetTimer(window_, kConnectTimer, TimerMs(request_.connectTimeout), nullptr);
        if (connect(socket_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0 &&
            WSAGetLastError() != WSAEWOULDBLOCK) {
            FinishLater(HttpTransportResult::ConnectFailed);
        }
    }

    void OnSocket(SOCKET socket, LPARAM lParam) {
        if (!running_ || socket != socket_) {
            return;
        }
        const int error = WSAGETSELECTERROR(lParam);
        switch (WSAGETSELECTEVENT(lParam)) {
        case FD_CONNECT:
            if (error != 0) {
                Finish(error == WSAETIMEDOUT ? HttpTransportResult::ConnectTimedOut
                                             : HttpTransportResult::ConnectFailed);
                return;
            }
            connected_ = true;
            if (tls_) {
                // The handshake counts as part of connecting: the connection's time-out runs on.
                const std::string hello = tls_->Begin();
                if (hello.empty()) {
                    Finish(HttpTransportResult::ConnectFailed);
                    return;
                }
                Queue(hello);
            } else {
                KillTimer(window_, kConnectTimer);
                Queue(requestBytes_);
            }
            break;
        case FD_WRITE:
            Send();
            break;
        case FD_READ:
            if (error != 0) {
                Finish(Broken());
                return;
            }
            Receive();
            break;
        case FD_CLOSE:
            if (error != 0) {
                Finish(Broken());
                return;
            }
            // What the peer sent before it closed may still wait to be read.
            if (Receive()) {
                EndOfReply();
            }
            break;
        default:
            break;
        }
    }

    // A connection that breaks before the secure channel stands was never set up.
    HttpTransportResult Broken() const {
        return tls_ && !secured_ ? HttpTransportResult::ConnectFailed : HttpTransportResult::Failed;
    }

    void Queue(const std::string& bytes) {
        if (sent_ == outgoing_.size()) {
            outgoing_.clear();
            sent_ = 0;
        }
        outgoing_ += bytes;
        Send();
    }

    void Send() {
        if (!connected_) {
            return;
        }
        while (sent_ < outgoing_.size()) {
            const int sent = send(socket_, outgoing_.data() + sent_, static_cast<int>(outgoing_.size() - sent_), 0);
            if (sent == SOCKET_ERROR) {
                if (WSAGetLastError() != WSAEWOULDBLOCK) {
                    Finish(Broken());
                }
                return; // FD_WRITE tells when there is room again
            }
            sent_ += static_cast<std::size_t>(sent);
        }
    }

    // Reads what is there. False when the exchange ended on the way (the reply is complete, or the
    // connection failed); true when all that was there has been read.
    bool Receive() {
        char buffer[8192];
        for (;;) {
            const int got = recv(socket_, buffer, sizeof buffer, 0);
            if (got == 0) {
                return true;
            }
            if (got == SOCKET_ERROR) {
                if (WSAGetLastError() == WSAEWOULDBLOCK) {
                    return true;
                }
                Finish(Broken());
                return false;
            }
            if (!Arrived(std::string_view(buffer, static_cast<std::size_t>(got)))) {
                return false;
            }
        }
    }

    // Hands what came from the socket on, through the secure channel where there is one. False
    // when the exchange ended on the way.
    bool Arrived(std::string_view bytes) {
        if (!tls_) {
            return !TakeReply(bytes);
        }
        std::string plain;
        Queue(tls_->Take(bytes, plain));
        if (!running_) {
            return false;
        }
        switch (tls_->Now()) {
        case Win32TlsChannel::State::Handshaking:
            return true;
        case Win32TlsChannel::State::Failed:
            Finish(Broken());
            return false;
        case Win32TlsChannel::State::Refused: {
            HttpReply reply;
            reply.result = HttpTransportResult::CertificateRefused;
            reply.certificateFault = tls_->Fault();
            Finish(std::move(reply));
            return false;
        }
        case Win32TlsChannel::State::Open:
            if (!secured_) {
                // Only now, with the server's certificate checked, does the request go out.
                secured_ = true;
                KillTimer(window_, kConnectTimer);
                const std::string sealed = tls_->Seal(requestBytes_);
                if (sealed.empty()) {
                    Finish(HttpTransportResult::Failed);
                    return false;
                }
                Queue(sealed);
                if (!running_) {
                    return false;
                }
            }
            return !TakeReply(plain);
        case Win32TlsChannel::State::Closed:
            if (!TakeReply(plain)) {
                EndOfReply();
            }
            return false;
        }
        return true;
    }

    // True when the reply is complete, and the exchange with it.
    bool TakeReply(std::string_view bytes) {
        if (bytes.empty() || !reader_->Take(bytes)) {
            return false;
        }
        FinishWithReply();
        return true;
    }

    // The peer closed: a plain connection or a secure channel that stood ends the reply there, a
    // handshake that it broke off is a connection that failed.
    void EndOfReply() {
        if (tls_ && !secured_) {
            Finish(HttpTransportResult::ConnectFailed);
        } else {
            FinishWithReply();
        }
    }

    void TimedOut(WPARAM timer) {
        if (!running_) {
            return;
        }
        switch (timer) {
        case kLookupTimer:
            Finish(HttpTransportResult::LookupTimedOut);
            break;
        case kConnectTimer:
            Finish(HttpTransportResult::ConnectTimedOut);
            break;
        case kTotalTimer:
            Finish(HttpTransportResult::Failed);
            break;
        default:
            break;
        }
    }

    // A failure found inside Start or before any message: `done` must not run inside Get.
    void FinishLater(HttpTransportResult result) {
        running_ = true;
        pending_ = result;
        if (window_ == nullptr || !PostMessageA(window_, kFinishLater, generation_, 0)) {
            running_ = false; // nothing will ever come: the caller's own time-out ends it
        }
    }

    void FinishWithReply() {
        HttpReply reply = reader_->Reply();
        Finish(std::move(reply));
    }

    void Finish(HttpTransportResult result) {
        HttpReply reply;
        reply.result = result;
        Finish(std::move(reply));
    }

    void Finish(HttpReply reply) {
        reply.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began_);
        std::function<void(HttpReply)> done = std::move(done_);
        Stop();
        connected_ = false;
        if (done) {
            done(std::move(reply));
        }
    }

    const platform::ExceptionGuard& guard_;
    const Win32HttpTransportOptions& options_;
    bool started_ = false;
    HWND window_ = nullptr;
    WPARAM generation_ = 0;
    bool running_ = false;
    HttpRequest request_;
    std::function<void(HttpReply)> done_;
    Clock::time_point began_;
    std::unique_ptr<HttpReplyReader> reader_;
    HttpTransportResult pending_ = HttpTransportResult::Failed;
    u_short port_ = kHttpPort;
    std::string requestBytes_;
    std::string outgoing_; // waiting to be sent, from `sent_` on
    std::size_t sent_ = 0;
    bool connected_ = false;
    std::unique_ptr<Win32TlsChannel> tls_; // for https only
    bool secured_ = false;                 // the secure channel stands and the request is on its way
    HANDLE lookup_ = nullptr;
    std::vector<char> hostEntry_ = std::vector<char>(MAXGETHOSTSTRUCT);
    SOCKET socket_ = INVALID_SOCKET;
};

Win32HttpTransport::Win32HttpTransport(const platform::ExceptionGuard& guard, Win32HttpTransportOptions options)
    : guard_(guard), options_(std::move(options)) {}

Win32HttpTransport::~Win32HttpTransport() = default;

void Win32HttpTransport::Get(HttpRequest request, std::function<void(HttpReply)> done) {
    if (!exchange_) {
        exchange_ = std::make_unique<Exchange>(guard_, options_);
    }
    exchange_->Start(std::move(request), std::move(done));
}

void Win32HttpTransport::Cancel() {
    if (exchange_) {
        exchange_->Stop();
    }
}

} // namespace quorvik::win32
