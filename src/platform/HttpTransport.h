#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace quorvik::platform {

// The exchange's limits wherever nobody sets others: the time for the host name to resolve, for
// the connection once the name is known, for the whole exchange, and the most of a body that is read.
inline constexpr std::chrono::milliseconds kLookupTimeout{10000};
inline constexpr std::chrono::milliseconds kConnectTimeout{10000};
inline constexpr std::chrono::milliseconds kExchangeTimeout{30000};
inline constexpr std::size_t kMaxBodyBytes = 64 * 1024;

enum class HttpVersion { Http10, Http11 };

// A PATCH changes part of a resource, as a provider's API asks for a record's content alone.
enum class HttpMethod { Get, Patch };

inline const char* HttpMethodName(HttpMethod method) {
    return method == HttpMethod::Patch ? "PATCH" : "GET";
}

// One request exactly as the caller composed it: the transport adds no header line of its own,
// follows no redirect and uses no proxy. A request other than a GET carries `body` after its header;
// its Content-Type and Content-Length lines are the caller's to write among the header lines
// (THttpClient writes the length).
struct HttpRequest {
    std::string url;                                            // absolute, "http://" or "https://"
    std::vector<std::string> headerLines;                       // sent in this order, each without its line end
    HttpVersion version = HttpVersion::Http10;                  // of the request line
    HttpMethod method = HttpMethod::Get;                        // of the request line
    std::string body;                                           // sent as it is; never with a GET
    std::chrono::milliseconds lookupTimeout = kLookupTimeout;   // for the host name to resolve
    std::chrono::milliseconds connectTimeout = kConnectTimeout; // for the connection once the name is known
    std::chrono::milliseconds totalTimeout = kExchangeTimeout;  // for the whole request and reply
    std::size_t maxBodyBytes = kMaxBodyBytes;                   // reading stops there; what came is the body
};

enum class HttpTransportResult {
    Replied,            // a status line and header arrived; the body is what came up to the close or the cap
    NotHttp,            // the peer answered with something that is not an HTTP reply; the body is the
                        // whole answer as it came (up to the close or the cap), or empty where it
                        // could not be read at all
    HostNotFound,       // the host name does not resolve
    LookupTimedOut,     // the host name lookup did not finish in time
    ConnectFailed,      // refused, unreachable, or the secure connection could not be set up
    CertificateRefused, // the secure connection was not set up because the server's certificate
                        // does not hold (untrusted, out of date, for another name): nothing was sent
    ConnectTimedOut,    // no connection within the time allowed
    Failed,             // anything else: reset, error while sending or reading, reply cut short, time-out
};

// Why a server's certificate was refused, as far as the system that checked it tells.
enum class CertificateFault {
    None,      // not refused
    Untrusted, // it does not lead to an authority that this computer trusts
    Expired,   // out of its dates: expired, or not valid yet
    OtherName, // it holds for other names than the server's
    Other,     // refused for another reason (revoked, its status unknown, a pinned key)
};

struct HttpReply {
    HttpTransportResult result = HttpTransportResult::Failed;
    CertificateFault certificateFault = CertificateFault::None; // with CertificateRefused alone
    int status = 0;
    bool hasLocation = false;
    std::string location;   // the Location header's value as sent, blanks around it removed
    std::string retryAfter; // the Retry-After header's value, blanks around it removed; empty: none
    std::string date;       // the Date header's value, likewise
    std::string body;
    std::chrono::milliseconds elapsed{0}; // time the request took
};

// Carries one request at a time without holding up the user-interface thread.
class IHttpTransport {
public:
    virtual ~IHttpTransport() = default;
    // Starts the request, whatever its method, and returns at once. `done` runs later on the
    // user-interface thread, never inside Get. A Get while another request runs cancels that one first.
    virtual void Get(HttpRequest request, std::function<void(HttpReply)> done) = 0;
    // The running request's `done` never runs. Call on the user-interface thread.
    virtual void Cancel() = 0;
};

} // namespace quorvik::platform
