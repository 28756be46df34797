#include "update/HttpClient.h"

#include "http/HttpReplyReader.h"
#include "platform/AsciiText.h"
#include "platform/SecretText.h"
#include "update/UpdateServiceBase.h"

#include <algorithm>
#include <string>

namespace quorvik {

namespace {

bool IsFollowedRedirect(int status) {
    return status == 300 || status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool IsOwnPort(const HttpUrl& url) {
    return url.port.empty() || (url.scheme == "http" && url.port == "80") ||
           (url.scheme == "https" && url.port == "443");
}

bool LeavesHttps(const HttpUrl& from, const HttpUrl& to) {
    return from.scheme == "https" && to.scheme != "https";
}

bool MayCarryCredentials(const HttpUrl& first, const HttpUrl& target) {
    if (!ascii::EqualIgnoringCase(first.host, target.host)) {
        return false;
    }
    const bool samePlace =
        target.scheme == first.scheme && (target.port == first.port || (IsOwnPort(target) && IsOwnPort(first)));
    return samePlace || (target.scheme == "https" && IsOwnPort(target));
}

// A 307 or 308 asks for the same request elsewhere; the others may turn it into a GET.
bool KeepsTheMethod(int status) {
    return status == 307 || status == 308;
}

bool HasBody(const HttpRequestForm& form) {
    return form.method != platform::HttpMethod::Get;
}

std::vector<std::string> RequestHeaderLines(const HttpRequestForm& form, const HttpUrl& first, const HttpUrl& url) {
    std::vector<std::string> lines;
    lines.reserve(form.lines.size() + 3);
    lines.push_back("Host: " + url.host + (form.hostLineWithPort && !IsOwnPort(url) ? ":" + url.port : ""));
    if (!form.credentialLine.empty() && MayCarryCredentials(first, url)) {
        lines.push_back(form.credentialLine);
    }
    lines.insert(lines.end(), form.lines.begin(), form.lines.end());
    if (HasBody(form)) {
        lines.push_back("Content-Length: " + std::to_string(form.body.size()));
    }
    return lines;
}

} // namespace

std::vector<std::string> HttpRequestForm::BuiltInLines() {
    return {
        "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff",
        "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript",
        "Content-type: application/x-www-form-urlencoded",
    };
}

HttpRequestForm HttpRequestForm::NamingQuorvik() {
    HttpRequestForm form;
    form.version = platform::HttpVersion::Http11;
    form.hostLineWithPort = true;
    form.lines = {std::string("User-Agent: Quorvik/") + QuorvikVersion, "Connection: close"};
    return form;
}

std::string BodyOfRawReply(std::string_view raw) {
    // The first line is the status line, whatever it holds; header lines follow up to an empty one.
    std::size_t lineEnd = raw.find('\n');
    while (lineEnd != std::string_view::npos) {
        const std::size_t next = lineEnd + 1;
        const std::size_t nextEnd = raw.find('\n', next);
        const std::string_view line = raw.substr(next, nextEnd == std::string_view::npos ? nextEnd : nextEnd - next);
        if (nextEnd != std::string_view::npos && (line.empty() || line == "\r")) {
            return std::string(raw.substr(nextEnd + 1));
        }
        lineEnd = nextEnd;
    }
    return {};
}

THttpClient::THttpClient(platform::IHttpTransport& transport, HttpClientTimeouts timeouts)
    : transport_(transport), timeouts_(timeouts) {}

THttpClient::~THttpClient() {
    Cancel();
}

void THttpClient::Get(const std::string& url, HttpRequestForm form) {
    Cancel();
    form_ = std::move(form);
    reply_ = HttpClientReply{};
    busy_ = true;
    redirects_ = 0;
    remaining_ = timeouts_.exchange;
    auto parsed = ParseHttpUrl(url);
    if (!parsed) {
        // Only a wrongly built service address gets here; the exchange still ends in an outcome.
        Finish(OnFailure);
        return;
    }
    // The query carries the password: each copy of it is wiped once it has served.
    const WipeOnExit wipeQuery(parsed->pathAndQuery);
    first_ = *parsed;
    Send(*parsed);
}

void THttpClient::Cancel() {
    if (busy_) {
        busy_ = false;
        transport_.Cancel();
    }
    WipeSecrets();
}

void THttpClient::WipeSecrets() {
    WipeSecret(first_.pathAndQuery);
    WipeSecret(current_.pathAndQuery);
    WipeSecret(form_.credentialLine);
}

void THttpClient::Send(const HttpUrl& url) {
    current_ = url;
    platform::HttpRequest request;
    request.url = url.Text();
    request.headerLines = RequestHeaderLines(form_, first_, url);
    request.version = form_.version;
    request.method = form_.method;
    if (HasBody(form_)) {
        request.body = form_.body;
    }
    request.lookupTimeout = std::min(timeouts_.lookup, remaining_);
    request.connectTimeout = std::min(timeouts_.connect, remaining_);
    request.totalTimeout = remaining_;
    request.maxBodyBytes = platform::kMaxBodyBytes;
    transport_.Get(std::move(request), [this](platform::HttpReply reply) { Handle(std::move(reply)); });
}

void THttpClient::Handle(platform::HttpReply reply) {
    if (!busy_) {
        return;
    }
    using Result = platform::HttpTransportResult;
    reply_.result = reply.result == Result::NotHttp ? Result::Replied : reply.result;
    reply_.certificateFault = reply.certificateFault;
    switch (reply.result) {
    case Result::Replied:
        HandleStatus(reply);
        return;
    case Result::NotHttp:
        if (std::optional<platform::HttpReply> reread = ReplyOfRawAnswer(reply.body, platform::kMaxBodyBytes)) {
            // The first line's second field is the status, whatever its first field says.
            reread->elapsed = reply.elapsed;
            Handle(std::move(*reread));
            return;
        }
        // No readable status counts as status 0, a success, with the body after the first empty line.
        reply_.body = BodyOfRawReply(reply.body);
        Finish(OnSuccess);
        return;
    case Result::HostNotFound:
    case Result::LookupTimedOut:
        Finish(OnInvalidHost);
        return;
    case Result::ConnectFailed:
    case Result::ConnectTimedOut:
    case Result::CertificateRefused:
        Finish(OnConnectionFailed);
        return;
    case Result::Failed:
        break;
    }
    Finish(OnFailure);
}

void THttpClient::HandleStatus(platform::HttpReply& reply) {
    reply_.body = std::move(reply.body);
    reply_.status = reply.status;
    reply_.retryAfter = std::move(reply.retryAfter);
    reply_.date = std::move(reply.date);
    if (reply.status < 299) {
        Finish(OnSuccess);
    } else if (reply.status < 400) {
        FollowRedirect(reply);
    } else {
        Finish(OnFailure);
        if (reply.status == 401) {
            Fire(OnAuthenticationNeeded);
        }
    }
}

void THttpClient::FollowRedirect(const platform::HttpReply& reply) {
    remaining_ -= reply.elapsed;
    const auto target = reply.hasLocation ? ResolveLocation(current_, reply.location) : std::nullopt;
    if (!IsFollowedRedirect(reply.status) || !target || redirects_ >= kMaxRedirects ||
        remaining_ <= std::chrono::milliseconds::zero()) {
        Finish(OnFailure);
        return;
    }
    if (form_.method != platform::HttpMethod::Get && !KeepsTheMethod(reply.status)) {
        reply_.failureDetail = "Redirect of a " + std::string(platform::HttpMethodName(form_.method)) +
                               " refused (HTTP " + std::to_string(reply.status) + ")";
        Finish(OnFailure);
        return;
    }
    if (LeavesHttps(current_, *target)) {
        reply_.failureDetail = "Redirect to plain http refused";
        Finish(OnFailure);
        return;
    }
    ++redirects_;
    reply_.body.clear();
    Send(*target);
}

void THttpClient::Fire(const HttpClientEvent& event) const {
    if (event) {
        event(reply_);
    }
}

void THttpClient::Finish(const HttpClientEvent& event) {
    // Idle before the event runs, so that its handler may start the next exchange.
    busy_ = false;
    WipeSecrets();
    Fire(event);
}

} // namespace quorvik
