// The HTTP client's reading of whatever the transport brings back (status, Location, body, a
// failure of any kind, one reply after another for redirects): every exchange ends in exactly one
// outcome, follows a bounded number of redirects, and sends every request with its own Host line.

#include "Check.h"
#include "http/HttpUrl.h"
#include "support/FakeHttpTransport.h"
#include "update/HttpClient.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

namespace {

using quorvik::THttpClient;
using quorvik::platform::HttpReply;
using quorvik::platform::HttpTransportResult;

HttpReply ReplyFrom(FuzzedDataProvider& input) {
    HttpReply reply;
    reply.result = static_cast<HttpTransportResult>(
        input.ConsumeIntegralInRange<int>(0, static_cast<int>(HttpTransportResult::Failed)));
    reply.status = input.ConsumeBool() ? input.ConsumeIntegralInRange<int>(295, 405) : input.ConsumeIntegral<int>();
    reply.hasLocation = input.ConsumeBool();
    reply.location = input.ConsumeRandomLengthString(96);
    reply.body = input.ConsumeRandomLengthString(256);
    reply.elapsed = std::chrono::milliseconds(input.ConsumeIntegralInRange<int>(0, 40000));
    return reply;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    quorvik::test::FakeHttpTransport transport;
    THttpClient http(transport);
    std::vector<std::string> events;
    http.OnSuccess = [&](const quorvik::HttpClientReply&) { events.push_back("Success"); };
    http.OnFailure = [&](const quorvik::HttpClientReply&) { events.push_back("Failure"); };
    http.OnAuthenticationNeeded = [&](const quorvik::HttpClientReply&) { events.push_back("AuthenticationNeeded"); };
    http.OnConnectionFailed = [&](const quorvik::HttpClientReply&) { events.push_back("ConnectionFailed"); };
    http.OnInvalidHost = [&](const quorvik::HttpClientReply&) { events.push_back("InvalidHost"); };

    http.Get("http://update.fuzz.test:8080/cgi-bin/cgi_updateip.exe?username=a&password=b&IPAddress=c");
    int replies = 0;
    while (transport.Waiting()) {
        FUZZ_CHECK(events.empty() && http.Busy());
        transport.Reply(ReplyFrom(input));
        ++replies;
        FUZZ_CHECK(replies <= THttpClient::kMaxRedirects + 1);
    }

    FUZZ_CHECK(!http.Busy());
    FUZZ_CHECK(events.size() == 1 || (events == std::vector<std::string>{"Failure", "AuthenticationNeeded"}));
    FUZZ_CHECK(http.Body().size() <= 256);
    for (const auto& request : transport.requests) {
        const auto url = quorvik::ParseHttpUrl(request.url);
        FUZZ_CHECK(url.has_value());
        FUZZ_CHECK(!request.headerLines.empty() && request.headerLines.front() == "Host: " + url->host);
        FUZZ_CHECK(request.totalTimeout.count() > 0);
    }
    return 0;
}
