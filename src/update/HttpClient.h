#pragma once

#include "http/HttpUrl.h"
#include "platform/HttpTransport.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvik {

struct HttpClientTimeouts {
    std::chrono::milliseconds lookup = platform::kLookupTimeout;     // name not resolved by then: OnInvalidHost
    std::chrono::milliseconds connect = platform::kConnectTimeout;   // not connected by then: OnConnectionFailed
    std::chrono::milliseconds exchange = platform::kExchangeTimeout; // whole exchange, redirects included: OnFailure
};

// How a request is put together. The default is the built-in protocol's request: HTTP/1.0, a Host
// line without the port, then its Accept and Content-type lines.
struct HttpRequestForm {
    static std::vector<std::string> BuiltInLines();
    // The request of today's services: HTTP/1.1, the port in the Host line, a User-Agent that names
    // Quorvik and its version (services refuse clients that do not name themselves), and the
    // connection closed after the reply, which is read up to the close.
    static HttpRequestForm NamingQuorvik();

    platform::HttpVersion version = platform::HttpVersion::Http10;
    platform::HttpMethod method = platform::HttpMethod::Get;
    bool hostLineWithPort = false;                   // the port when it is not the scheme's own
    std::vector<std::string> lines = BuiltInLines(); // after the Host line (and the credentials)
    // Sent with any method but GET, after a Content-Length line that follows `lines`; its
    // Content-Type line is one of `lines`.
    std::string body;
    // Follows the Host line on the first address, and on a redirect only to the same host over the
    // same scheme and port or over https: credentials never go anywhere else.
    std::string credentialLine;
};

// A reply that is not HTTP read as one: the first line counts as its status line, the lines up to
// the first empty one as its header, and what follows is the body (empty without such a line).
std::string BodyOfRawReply(std::string_view raw);

// What the client read of an exchange, as each of its events hands it over.
struct HttpClientReply {
    // How the exchange's last request ended at the transport, for a caller that tells a service
    // that could not be reached from one that answered (Replied, also for a reply that was not
    // HTTP, and for a redirect that was not followed), or a certificate that was refused.
    platform::HttpTransportResult result = platform::HttpTransportResult::Failed;
    int status = 0; // of the exchange's last reply; 0 when none was read
    std::string body;
    // The last reply's Retry-After and Date values; empty when it had none.
    std::string retryAfter;
    std::string date;
    // Why the client itself ended the exchange with OnFailure, for the Debug page; empty when the
    // failure came from the service or the transport.
    std::string failureDetail;
    // Why the certificate was refused, when the result is CertificateRefused.
    platform::CertificateFault certificateFault = platform::CertificateFault::None;
};

// A handler may start the next exchange, which clears the reply: it reads the reply first.
using HttpClientEvent = std::function<void(const HttpClientReply& reply)>;

// The main window's HTTP component. Get starts an exchange and returns; exactly one outcome
// follows later on the user-interface thread, through the events below, each with the reply:
//   status below 299, or a reply that is not HTTP (status 0)   OnSuccess, with the body
//   status 400 and above                                       OnFailure (401: then OnAuthenticationNeeded)
//   host name not found or its lookup timed out                OnInvalidHost
//   connection refused, unreachable, timed out, TLS failed,
//   the server's certificate refused                           OnConnectionFailed
//   a redirect that cannot or may no longer be followed,
//   any other transport error or the exchange's time-out       OnFailure
// Redirects (300, 301, 302, 303, 307, 308 with a usable Location) are followed, at most five in a row,
// each with the same header lines and its own Host. A redirect that leaves https for plain http is
// refused: a reply that came in the clear could have been forged by anyone on the way, so it must
// not stand for the provider's answer. A request that is not a GET follows only a 307 or 308, which
// keep its method and body: what a 300 to 303 would make of a change to a provider's records (a
// GET, on most clients) cannot be guessed, so the exchange fails there.
class THttpClient {
public:
    static constexpr int kMaxRedirects = 5;

    explicit THttpClient(platform::IHttpTransport& transport, HttpClientTimeouts timeouts = {});
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    // Starts an exchange with the form's method (a GET unless it names another). A Get while an
    // exchange runs drops that exchange without an event.
    void Get(const std::string& url, HttpRequestForm form = {});
    // Drops the running exchange without an event.
    void Cancel();
    bool Busy() const { return busy_; }
    // The component's designed Body: after OnSuccess, the reply body that the event carried. The
    // rest of an exchange's reply reaches a handler only with its event.
    const std::string& Body() const { return reply_.body; }

    HttpClientEvent OnSuccess;
    HttpClientEvent OnFailure;
    HttpClientEvent OnAuthenticationNeeded;
    HttpClientEvent OnConnectionFailed;
    HttpClientEvent OnInvalidHost;

private:
    void Send(const HttpUrl& url);
    void Handle(platform::HttpReply reply);
    void HandleStatus(platform::HttpReply& reply);
    void FollowRedirect(const platform::HttpReply& reply);
    void Fire(const HttpClientEvent& event) const;
    void WipeSecrets();
    void Finish(const HttpClientEvent& event);

    platform::IHttpTransport& transport_;
    HttpClientTimeouts timeouts_;
    bool busy_ = false;
    HttpRequestForm form_;
    HttpUrl first_;
    HttpUrl current_;
    int redirects_ = 0;
    std::chrono::milliseconds remaining_{0};
    HttpClientReply reply_;
};

} // namespace quorvik
