// The service's reply as raw bytes on the wire, read by the real libcurl transport: libcurl parses
// it, and our callbacks pick out the Location, cap the body and map the result. Whatever arrives,
// the exchange ends in exactly one outcome, soon, with at most 64 KiB of body.
//
// The tests' scripted server on 127.0.0.1 answers every connection with the input. Requests may only go back
// to it: a Location that points anywhere else is refused before libcurl sees it.

#include "Check.h"
#include "http/HttpUrl.h"
#include "platform/curl/CurlGlobal.h"
#include "platform/curl/CurlTransport.h"
#include "support/QueuedMainThread.h"
#include "support/ScriptedHttpServer.h"
#include "update/HttpClient.h"

#include <string>

namespace {

using namespace std::chrono_literals;
using quorvik::platform::HttpReply;
using quorvik::platform::HttpRequest;
using quorvik::platform::HttpTransportResult;

// Passes on only requests for the loopback service; anything else fails to connect at once.
class LoopbackOnly : public quorvik::platform::IHttpTransport {
public:
    LoopbackOnly(quorvik::platform::IHttpTransport& inner, quorvik::platform::IMainThread& mainThread, std::string port)
        : inner_(inner), mainThread_(mainThread), port_(std::move(port)) {}

    void Get(HttpRequest request, std::function<void(HttpReply)> done) override {
        const auto url = quorvik::ParseHttpUrl(request.url);
        if (url && url->scheme == "http" && url->host == "127.0.0.1" && url->port == port_) {
            inner_.Get(std::move(request), std::move(done));
            return;
        }
        inner_.Cancel();
        mainThread_.Post([done = std::move(done)] {
            HttpReply reply;
            reply.result = HttpTransportResult::ConnectFailed;
            done(reply);
        });
    }
    void Cancel() override { inner_.Cancel(); }

private:
    quorvik::platform::IHttpTransport& inner_;
    quorvik::platform::IMainThread& mainThread_;
    std::string port_;
};

struct Harness {
    quorvik::curl::CurlGlobal curlGlobal;
    // Every connection gets the input of the round, and is closed after it.
    quorvik::test::ScriptedHttpServer service{{{"", quorvik::test::ScriptedReply::Then::Close}}};
    quorvik::test::QueuedMainThread mainThread;
    quorvik::curl::CurlTransport curl{mainThread};
    LoopbackOnly transport{curl, mainThread, std::to_string(service.Port())};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness* harness = new Harness; // lives for the run, its server with it
    harness->service.Rescript({{std::string(reinterpret_cast<const char*>(data), size)}});

    quorvik::THttpClient http(harness->transport, quorvik::HttpClientTimeouts{300ms, 300ms, 600ms});
    int outcomes = 0;
    http.OnSuccess = [&](const quorvik::HttpClientReply&) { ++outcomes; };
    http.OnFailure = [&](const quorvik::HttpClientReply&) { ++outcomes; };
    http.OnConnectionFailed = [&](const quorvik::HttpClientReply&) { ++outcomes; };
    http.OnInvalidHost = [&](const quorvik::HttpClientReply&) { ++outcomes; };
    http.OnAuthenticationNeeded = [&](const quorvik::HttpClientReply&) { FUZZ_CHECK(outcomes == 1); };

    http.Get(harness->service.Base() + "/cgi-bin/cgi_updateip.exe?username=a");
    FUZZ_CHECK(harness->mainThread.PumpUntil([&] { return !http.Busy(); }, 10s));
    FUZZ_CHECK(outcomes == 1);
    FUZZ_CHECK(http.Body().size() <= quorvik::platform::kMaxBodyBytes);
    // Nothing of this exchange may reach the next one.
    harness->curl.Cancel();
    harness->mainThread.PumpUntil([] { return false; }, 0ms);
    return 0;
}
