#include "platform/curl/CurlTransport.h"

#include "platform/AsciiText.h"
#include "platform/curl/CurlGlobal.h"

#include <curl/curl.h>
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace quorvik::curl {

using platform::HttpReply;
using platform::HttpRequest;
using platform::HttpTransportResult;
using platform::HttpVersion;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Lives on after the transport if a reply is already queued: the queued work then sees `cancelled`.
// Both fields are touched only on the user-interface thread.
struct CurlTransport::Pending {
    bool cancelled = false;
    std::function<void(HttpReply)> done;
};

namespace {

constexpr long kPollIntervalMs = 50;

struct Received {
    std::string body;
    std::size_t maxBodyBytes = 0;
    bool capped = false;
    bool hasLocation = false;
    std::string location;
    std::string retryAfter;
    std::string date;
    // libcurl takes a reply that ends inside its header for a whole one with an empty body.
    bool headerEnded = false;
};

std::size_t KeepBody(char* data, std::size_t size, std::size_t count, void* userData) {
    auto& received = *static_cast<Received*>(userData);
    const std::size_t length = size * count;
    const std::size_t room = received.maxBodyBytes - received.body.size();
    if (length <= room) {
        received.body.append(data, length);
        return length;
    }
    // Returning short makes libcurl stop reading; what came up to the cap is the body.
    received.body.append(data, room);
    received.capped = true;
    return 0;
}

std::string Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

std::size_t KeepHeader(char* data, std::size_t size, std::size_t count, void* userData) {
    auto& received = *static_cast<Received*>(userData);
    const std::size_t length = size * count;
    const std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
        received.hasLocation = false; // a new reply's header begins
        received.location.clear();
        received.retryAfter.clear();
        received.date.clear();
        received.headerEnded = false;
    } else if (line == "\r\n" || line == "\n") {
        received.headerEnded = true;
    } else if (ascii::StartsWithIgnoringCase(line, "location:")) {
        received.hasLocation = true;
        received.location = Trimmed(line.substr(9));
    } else if (ascii::StartsWithIgnoringCase(line, "retry-after:")) {
        received.retryAfter = Trimmed(line.substr(12));
    } else if (ascii::StartsWithIgnoringCase(line, "date:")) {
        received.date = Trimmed(line.substr(5));
    }
    return length;
}

// The server's certificate, or its status, did not hold: the handshake itself went through.
bool IsRefusedCertificate(CURLcode code) {
    switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return true;
    default:
        return false;
    }
}

// OpenSSL's verify results that say why (its X509_V_ERR_ numbers, which it keeps stable), and
// the 1 that libcurl leaves there itself when the chain held but no name fits the host (as
// libcurl 7.88 does: it matches the names after OpenSSL's checks).
constexpr long kNoNameFits = 1;
constexpr long kCertificateNotYetValid = 9;
constexpr long kCertificateExpired = 10;
constexpr long kCertificateRevoked = 23;
constexpr long kHostNameMismatch = 62;
constexpr long kAddressMismatch = 64;

bool TlsIsOpenSsl() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info != nullptr && info->ssl_version != nullptr &&
           ascii::StartsWithIgnoringCase(info->ssl_version, "OpenSSL");
}

// Why a refused certificate was refused. Other TLS libraries than OpenSSL number their verify
// results otherwise, so there only the kind of refusal is told.
platform::CertificateFault CertificateFaultOf(CURLcode code, CURL* easy) {
    using platform::CertificateFault;
    if (code == CURLE_SSL_ISSUER_ERROR) {
        return CertificateFault::Untrusted;
    }
    if (code != CURLE_PEER_FAILED_VERIFICATION || !TlsIsOpenSsl()) {
        return CertificateFault::Other;
    }
    long verified = 0;
    curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &verified);
    switch (verified) {
    case 0:
    case kNoNameFits:
    case kHostNameMismatch:
    case kAddressMismatch:
        return CertificateFault::OtherName;
    case kCertificateNotYetValid:
    case kCertificateExpired:
        return CertificateFault::Expired;
    case kCertificateRevoked:
        return CertificateFault::Other;
    default:
        return CertificateFault::Untrusted;
    }
}

bool IsTlsFailure(CURLcode code) {
    switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_CLIENTCERT:
        return true;
    default:
        return false;
    }
}

// How far the request got: libcurl leaves a phase's time at zero until the phase has finished.
struct Progress {
    curl_off_t lookupDoneUs = 0;
    curl_off_t connectDoneUs = 0;
};

bool IsSecure(const HttpRequest& request) {
    return ascii::StartsWithIgnoringCase(request.url, "https:");
}

// Over TLS the connection counts as made once the secure session stands.
Progress ReadProgress(CURL* easy, bool secure) {
    Progress progress;
    curl_easy_getinfo(easy, CURLINFO_NAMELOOKUP_TIME_T, &progress.lookupDoneUs);
    curl_easy_getinfo(easy, secure ? CURLINFO_APPCONNECT_TIME_T : CURLINFO_CONNECT_TIME_T, &progress.connectDoneUs);
    return progress;
}

std::optional<HttpTransportResult> TimeOutOf(CURL* easy, const HttpRequest& request, milliseconds elapsed) {
    const Progress progress = ReadProgress(easy, IsSecure(request));
    if (progress.lookupDoneUs == 0) {
        if (elapsed >= request.lookupTimeout) {
            return HttpTransportResult::LookupTimedOut;
        }
    } else if (progress.connectDoneUs == 0) {
        const auto sinceLookup = elapsed - milliseconds(progress.lookupDoneUs / 1000);
        if (sinceLookup >= request.connectTimeout) {
            return HttpTransportResult::ConnectTimedOut;
        }
    }
    if (elapsed >= request.totalTimeout) {
        return HttpTransportResult::Failed;
    }
    return std::nullopt;
}

// libcurl hands an answer that does not begin like an HTTP reply over whole, as the body of an HTTP/0.9
// reply (status 0, no header lines).
bool IsRawAnswer(CURL* easy) {
    long version = 0;
    curl_easy_getinfo(easy, CURLINFO_HTTP_VERSION, &version);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return version == 0 && status == 0;
}

HttpTransportResult ResultOf(CURLcode code, CURL* easy, const HttpRequest& request, const Received& received) {
    const bool whole = code == CURLE_OK || (code == CURLE_WRITE_ERROR && received.capped);
    if (whole && !received.headerEnded) {
        // Either not HTTP at all, or an HTTP reply cut inside its header, which may carry a cut code.
        return IsRawAnswer(easy) ? HttpTransportResult::NotHttp : HttpTransportResult::Failed;
    }
    if (whole) {
        return HttpTransportResult::Replied;
    }
    if (code == CURLE_UNSUPPORTED_PROTOCOL) {
        // What libcurl says of a status line that begins with "HTTP/" but holds no numeric code;
        // it keeps none of such a reply.
        return HttpTransportResult::NotHttp;
    }
    if (code == CURLE_COULDNT_RESOLVE_HOST) {
        return HttpTransportResult::HostNotFound;
    }
    if (IsRefusedCertificate(code)) {
        return HttpTransportResult::CertificateRefused;
    }
    if (code == CURLE_COULDNT_CONNECT || IsTlsFailure(code)) {
        return HttpTransportResult::ConnectFailed;
    }
    if (code == CURLE_OPERATION_TIMEDOUT) {
        const Progress progress = ReadProgress(easy, IsSecure(request));
        if (progress.lookupDoneUs == 0) {
            return HttpTransportResult::LookupTimedOut;
        }
        if (progress.connectDoneUs == 0) {
            return HttpTransportResult::ConnectTimedOut;
        }
    }
    return HttpTransportResult::Failed;
}

struct EasyHandle {
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    curl_slist* headers = nullptr;
    curl_slist* resolve = nullptr;
    bool added = false;
    ~EasyHandle() {
        if (added) {
            curl_multi_remove_handle(multi, easy);
        }
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
        curl_slist_free_all(resolve);
    }
};

struct UrlHost {
    std::string host;
    std::string port;
};

std::optional<UrlHost> HostOf(const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    char* host = nullptr;
    char* port = nullptr;
    UrlHost result;
    if (curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        result.host = host;
    }
    if (curl_url_get(parsed.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        result.port = port;
    }
    curl_free(host);
    curl_free(port);
    return result;
}

// The body is read from the request itself, which outlives the transfer.
void SetMethod(CURL* easy, const HttpRequest& request) {
    if (request.method == platform::HttpMethod::Get) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        return;
    }
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, platform::HttpMethodName(request.method));
}

void SetOptions(EasyHandle& handle, const HttpRequest& request, Received& received) {
    CURL* easy = handle.easy;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    SetMethod(easy, request);
    curl_easy_setopt(
        easy, CURLOPT_HTTP_VERSION,
        static_cast<long>(request.version == HttpVersion::Http11 ? CURL_HTTP_VERSION_1_1 : CURL_HTTP_VERSION_1_0));
    // An answer that is not HTTP is read all the same: it counts as status 0, a success.
    curl_easy_setopt(easy, CURLOPT_HTTP09_ALLOWED, 1L);
    // No proxy, whatever the environment says: the request goes straight to the service.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // The client follows redirects itself, so that every hop gets its own Host line.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Cleaning up must not wait for a name lookup that hangs.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    // Backstops only: the worker's own loop ends each phase on time.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>((request.lookupTimeout + request.connectTimeout).count()) + 1000L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeout.count()) + 1000L);
    bool hasAccept = false;
    bool hasContentType = false;
    for (const auto& line : request.headerLines) {
        handle.headers = curl_slist_append(handle.headers, line.c_str());
        hasAccept = hasAccept || ascii::StartsWithIgnoringCase(line, "accept:");
        hasContentType = hasContentType || ascii::StartsWithIgnoringCase(line, "content-type:");
    }
    // A name with nothing after its colon is libcurl's way of sending none of its own line: no
    // "Accept: */*", and with a body no form type and no "Expect: 100-continue", which would hold
    // the body back until the server answers.
    if (!hasAccept) {
        handle.headers = curl_slist_append(handle.headers, "Accept:");
    }
    if (request.method != platform::HttpMethod::Get) {
        if (!hasContentType) {
            handle.headers = curl_slist_append(handle.headers, "Content-Type:");
        }
        handle.headers = curl_slist_append(handle.headers, "Expect:");
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, handle.headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, KeepBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, KeepHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &received);
}

HttpReply Perform(const HttpRequest& request, const CurlTransportOptions& options, const std::atomic<bool>& abort) {
    const auto start = Clock::now();
    const auto elapsed = [&] { return std::chrono::duration_cast<milliseconds>(Clock::now() - start); };
    HttpReply reply;
    EasyHandle handle;
    if (!handle.easy || !handle.multi) {
        return reply;
    }
    if (const auto target = HostOf(request.url)) {
        const auto fixed = options.fixedHosts.find(target->host);
        if (fixed != options.fixedHosts.end()) {
            if (!fixed->second) {
                reply.result = HttpTransportResult::HostNotFound;
                return reply;
            }
            const std::string entry = target->host + ":" + target->port + ":" + *fixed->second;
            handle.resolve = curl_slist_append(handle.resolve, entry.c_str());
            curl_easy_setopt(handle.easy, CURLOPT_RESOLVE, handle.resolve);
        }
    }
    Received received;
    received.maxBodyBytes = request.maxBodyBytes;
    SetOptions(handle, request, received);
    if (curl_multi_add_handle(handle.multi, handle.easy) != CURLM_OK) {
        return reply;
    }
    handle.added = true;

    std::optional<HttpTransportResult> cutOff;
    int running = 1;
    while (true) {
        if (curl_multi_perform(handle.multi, &running) != CURLM_OK) {
            cutOff = HttpTransportResult::Failed;
            break;
        }
        if (running == 0) {
            break;
        }
        if (abort.load()) {
            cutOff = HttpTransportResult::Failed;
            break;
        }
        cutOff = TimeOutOf(handle.easy, request, elapsed());
        if (cutOff) {
            break;
        }
        curl_multi_poll(handle.multi, nullptr, 0, kPollIntervalMs, nullptr);
    }

    reply.elapsed = elapsed();
    if (cutOff) {
        reply.result = *cutOff;
        return reply;
    }
    CURLcode code = CURLE_RECV_ERROR;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(handle.multi, &queued)) {
        if (message->msg == CURLMSG_DONE) {
            code = message->data.result;
        }
    }
    reply.result = ResultOf(code, handle.easy, request, received);
    if (reply.result == HttpTransportResult::CertificateRefused) {
        reply.certificateFault = CertificateFaultOf(code, handle.easy);
    }
    if (reply.result == HttpTransportResult::NotHttp) {
        reply.body = std::move(received.body);
    }
    if (reply.result == HttpTransportResult::Replied) {
        long status = 0;
        curl_easy_getinfo(handle.easy, CURLINFO_RESPONSE_CODE, &status);
        reply.status = static_cast<int>(status);
        reply.hasLocation = received.hasLocation;
        reply.location = std::move(received.location);
        reply.retryAfter = std::move(received.retryAfter);
        reply.date = std::move(received.date);
        reply.body = std::move(received.body);
    }
    return reply;
}

} // namespace

CurlTransport::CurlTransport(platform::IMainThread& mainThread, CurlTransportOptions options)
    : mainThread_(mainThread), options_(std::move(options)) {}

CurlTransport::~CurlTransport() {
    Cancel();
    StopWorker();
}

void CurlTransport::Get(HttpRequest request, std::function<void(HttpReply)> done) {
    Cancel();
    StopWorker();
    CurlGlobal::StartOnce();
    pending_ = std::make_shared<Pending>();
    pending_->done = std::move(done);
    worker_ = std::thread([this, request = std::move(request), pending = pending_]() mutable {
        HttpReply reply = Perform(request, options_, abort_);
        // The query carries the password.
        sodium_memzero(request.url.data(), request.url.size());
        mainThread_.Post([pending = std::move(pending), reply = std::move(reply)]() mutable {
            if (!pending->cancelled) {
                pending->cancelled = true; // one reply per request
                pending->done(std::move(reply));
            }
        });
    });
}

void CurlTransport::Cancel() {
    if (pending_) {
        pending_->cancelled = true;
        pending_.reset();
    }
    abort_ = true;
}

void CurlTransport::StopWorker() {
    if (worker_.joinable()) {
        worker_.join();
    }
    abort_ = false;
}

} // namespace quorvik::curl
