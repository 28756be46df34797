#pragma once

// What every transport's test shares: the HTTP client over the transport under test, with the
// test's names resolved as the transport is told to, and the checks of the exact bytes of each
// protocol's requests, which every transport must send alike. A transport's test names its
// backend, a class that holds the transport as `transport` and says how the user-interface thread
// is pumped, derives its fixture from HttpTransportTest<Backend> and instantiates the shared
// suites for it:
//
//     INSTANTIATE_TYPED_TEST_SUITE_P(CurlClientTest, HttpTransportRequestTest, CurlBackend);
//
// and the reply suite, HttpTransportReplyTest, in the same way.

#include "support/HttpClientEvents.h"
#include "support/HttpTransportCases.h"
#include "support/ScriptedHttpServer.h"
#include "support/TlsFront.h"
#include "update/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvik::test {

// A transport's options with the test's names: service.test and other.test on 127.0.0.1, and
// nowhere.invalid a name that does not resolve.
template <typename Options> Options TestHostOptions() {
    Options options;
    options.fixedHosts["service.test"] = "127.0.0.1";
    options.fixedHosts["other.test"] = "127.0.0.1";
    options.fixedHosts["nowhere.invalid"] = std::nullopt;
    return options;
}

// The client over Backend's transport, which Backend (a base, so that it is made first) holds, and
// the client's events in the words of the transport cases.
template <typename Backend> class HttpTransportTest : public ::testing::Test, protected Backend {
protected:
    HttpTransportTest() { RecordEvents(http, events, lastReply); }

    // Starts the exchange and pumps the user-interface thread until its outcome has fired.
    void Run(const std::string& url, HttpRequestForm form = {}) {
        http.Get(url, std::move(form));
        EXPECT_TRUE(http.Busy()) << "the outcome must not fire inside Get";
        ASSERT_TRUE(Backend::PumpUntil([this] { return !http.Busy(); }, std::chrono::seconds(10)));
    }

    // The server's base in the clear, or through the TLS front.
    static std::string BaseOf(const ScriptedHttpServer& server, bool secure) {
        return secure ? SecureBase(server) : Path(server, "");
    }

    THttpClient http{Backend::transport,
                     HttpClientTimeouts{std::chrono::milliseconds(500), std::chrono::milliseconds(500),
                                        std::chrono::milliseconds(1000)}};
    std::vector<std::string> events;
    HttpClientReply lastReply; // what the last event carried
};

// The exact bytes of each protocol's requests, each in the clear and, where the TLS front answers,
// through a secure channel.
template <typename Backend> class HttpTransportRequestTest : public HttpTransportTest<Backend> {};

TYPED_TEST_SUITE_P(HttpTransportRequestTest);

TYPED_TEST_P(HttpTransportRequestTest, SendsExactlyTheUpdateRequest) {
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "https" : "http");
        if (secure && !TlsFrontAvailable()) {
            GTEST_SKIP() << kNoTlsFront;
        }
        this->events.clear();
        ScriptedHttpServer server({ScriptedReply::Http(200, "OK", "1015")});
        this->Run(UpdateRequestUrl(this->BaseOf(server, secure)));

        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(server.Requests()[0], kExpectedUpdateRequest);
        EXPECT_EQ(this->events, (std::vector<std::string>{"Success:1015"}));
    }
}

TYPED_TEST_P(HttpTransportRequestTest, SendsExactlyTheDynDns2Request) {
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "https" : "http");
        if (secure && !TlsFrontAvailable()) {
            GTEST_SKIP() << kNoTlsFront;
        }
        this->events.clear();
        ScriptedHttpServer server({ScriptedReply::Http(200, "OK", "good 10.0.0.7")});
        const std::string base = this->BaseOf(server, secure);
        this->Run(DynDns2RequestUrl(base), DynDns2Form());

        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(server.Requests()[0], ExpectedDynDns2Request(base));
        EXPECT_EQ(this->events, (std::vector<std::string>{"Success:good 10.0.0.7"}));
    }
}

// Each twice in a row, then the built-in update, which must not keep anything of them.
TYPED_TEST_P(HttpTransportRequestTest, SendsExactlyEachTokenUrlUpdateTwiceAndTheUpdateRequestAfterIt) {
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "https" : "http");
        if (secure && !TlsFrontAvailable()) {
            GTEST_SKIP() << kNoTlsFront;
        }
        for (const TokenUrlCase& c : TokenUrlCases()) {
            SCOPED_TRACE(c.name);
            this->events.clear();
            ScriptedHttpServer server({ScriptedReply::Http(200, "OK", "OK")});
            const std::string base = this->BaseOf(server, secure);
            this->Run(c.url(base), HttpRequestForm::NamingQuorvik());
            this->Run(c.url(base), HttpRequestForm::NamingQuorvik());
            this->Run(UpdateRequestUrl(base));

            const std::vector<std::string> requests = server.Requests();
            ASSERT_EQ(requests.size(), 3u);
            EXPECT_EQ(requests[0], ExpectedTokenUrlRequest(base, c));
            EXPECT_EQ(requests[1], ExpectedTokenUrlRequest(base, c));
            EXPECT_EQ(requests[2], kExpectedUpdateRequest);
            EXPECT_EQ(this->events, (std::vector<std::string>{"Success:OK", "Success:OK", "Success:OK"}));
        }
    }
}

// Each change twice in a row, then the built-in update, which must not keep anything of them.
TYPED_TEST_P(HttpTransportRequestTest, SendsExactlyEachPatchTwiceAndTheUpdateRequestAfterIt) {
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "https" : "http");
        if (secure && !TlsFrontAvailable()) {
            GTEST_SKIP() << kNoTlsFront;
        }
        for (const PatchCase& c : PatchCases()) {
            SCOPED_TRACE(c.name);
            this->events.clear();
            ScriptedHttpServer server({ScriptedReply::Http(200, "OK", "{}")});
            const std::string base = this->BaseOf(server, secure);
            this->Run(base + kPatchPath, PatchForm(c));
            this->Run(base + kPatchPath, PatchForm(c));
            this->Run(UpdateRequestUrl(base));

            const std::vector<std::string> requests = server.Requests();
            ASSERT_EQ(requests.size(), 3u);
            for (const std::string& request : {requests[0], requests[1]}) {
                EXPECT_EQ(HeaderOf(request), HeaderOf(ExpectedPatchRequest(base, c)));
                EXPECT_TRUE(request == ExpectedPatchRequest(base, c)) << "the body differs";
            }
            EXPECT_EQ(requests[2], kExpectedUpdateRequest);
            EXPECT_EQ(this->events, (std::vector<std::string>{"Success:{}", "Success:{}", "Success:{}"}));
        }
    }
}

// A Cloudflare host's look-ups and change, then the change alone with the ids kept for the run.
TYPED_TEST_P(HttpTransportRequestTest, SendsExactlyACloudflareHostsRequests) {
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "https" : "http");
        if (secure && !TlsFrontAvailable()) {
            GTEST_SKIP() << kNoTlsFront;
        }
        this->events.clear();
        ScriptedHttpServer server(CloudflareReplies());
        const std::string base = this->BaseOf(server, secure);
        const auto run = [this](const std::string& url, HttpRequestForm form) { this->Run(url, std::move(form)); };
        CloudflareProtocol protocol;
        EXPECT_EQ(RunCloudflareUpdate(protocol, this->events, this->lastReply, base, "203.0.113.7", run),
                  "Host points to: 203.0.113.7");
        EXPECT_EQ(RunCloudflareUpdate(protocol, this->events, this->lastReply, base, "203.0.113.8", run),
                  "Host points to: 203.0.113.8");
        EXPECT_EQ(server.Requests(), ExpectedCloudflareRequests(base));
    }
}

// Each twice, so that nothing of one request stays for the next.
TYPED_TEST_P(HttpTransportRequestTest, SendsExactlyTheRequestsOfACustomUrlAndOfPresets) {
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "https" : "http");
        if (secure && !TlsFrontAvailable()) {
            GTEST_SKIP() << kNoTlsFront;
        }
        for (const ProtocolRequestCase& c : ProtocolRequestCases()) {
            SCOPED_TRACE(c.name);
            ScriptedHttpServer server({ScriptedReply::Http(200, "OK", "good"), ScriptedReply::Http(200, "OK", "good")});
            const std::string base = this->BaseOf(server, secure);
            for (int round = 0; round < 2; ++round) {
                this->events.clear();
                UpdateRequest request = ProtocolRequest(c, base);
                this->Run(request.url, std::move(request.form));
                EXPECT_EQ(this->events, (std::vector<std::string>{"Success:good"}));
            }
            ASSERT_EQ(server.Requests().size(), 2u);
            EXPECT_EQ(server.Requests()[0], ExpectedProtocolRequest(c, base));
            EXPECT_EQ(server.Requests()[1], ExpectedProtocolRequest(c, base));
        }
    }
}

REGISTER_TYPED_TEST_SUITE_P(HttpTransportRequestTest, SendsExactlyTheUpdateRequest, SendsExactlyTheDynDns2Request,
                            SendsExactlyEachTokenUrlUpdateTwiceAndTheUpdateRequestAfterIt,
                            SendsExactlyEachPatchTwiceAndTheUpdateRequestAfterIt, SendsExactlyACloudflareHostsRequests,
                            SendsExactlyTheRequestsOfACustomUrlAndOfPresets);

// What every transport hands on of a reply beyond its status and body.
template <typename Backend> class HttpTransportReplyTest : public HttpTransportTest<Backend> {};

TYPED_TEST_SUITE_P(HttpTransportReplyTest);

TYPED_TEST_P(HttpTransportReplyTest, KeepsTheFinalRepliesRetryAfterAndDate) {
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "https" : "http");
        if (secure && !TlsFrontAvailable()) {
            GTEST_SKIP() << kNoTlsFront;
        }
        ScriptedHttpServer server({kRetryAfterReply, ScriptedReply::Http(200, "OK", "good")});
        this->events.clear();
        this->Run(this->BaseOf(server, secure) + "/x");
        EXPECT_EQ(this->events, (std::vector<std::string>{"Failure"}));
        EXPECT_EQ(this->lastReply.status, 503);
        EXPECT_EQ(this->lastReply.retryAfter, kRetryAfterValue);
        EXPECT_EQ(this->lastReply.date, kRetryAfterDate);
        // A reply without them leaves none of the last one's behind.
        this->Run(this->BaseOf(server, secure) + "/x");
        EXPECT_EQ(this->lastReply.retryAfter, "");
        EXPECT_EQ(this->lastReply.date, "");
    }
}

// A server whose certificate does not hold gets nothing of the request, as often as it is asked.
TYPED_TEST_P(HttpTransportReplyTest, ABadServerGetsNothingOfTheRequest) {
    if (!TlsFrontAvailable()) {
        GTEST_SKIP() << kNoTlsFront;
    }
    for (const BadTlsServerCase& c : BadTlsServerCases()) {
        SCOPED_TRACE(c.name);
        ScriptedHttpServer server({ScriptedReply::Http(200, "OK", "1015")});
        for (const int round : {1, 2}) {
            SCOPED_TRACE(round);
            this->events.clear();
            this->Run(UpdateRequestUrl(SecureBase(server, c.certificate)));
            EXPECT_EQ(this->events, (std::vector<std::string>{"ConnectionFailed"}));
            EXPECT_EQ(this->lastReply.result, c.result);
            EXPECT_EQ(this->lastReply.certificateFault, c.fault);
        }
        EXPECT_EQ(server.Connections(), 0);
    }
}

// A certificate for an address holds only where it names the host as an address, twice in a row.
TYPED_TEST_P(HttpTransportReplyTest, AnAddressCertificateHoldsOnlyWhereItNamesTheHost) {
    if (!TlsFrontAvailable()) {
        GTEST_SKIP() << kNoTlsFront;
    }
    for (const AddressCertificateCase& c : AddressCertificateCases()) {
        SCOPED_TRACE(c.name);
        for (const int round : {1, 2}) {
            SCOPED_TRACE(round);
            this->events.clear();
            ScriptedHttpServer server({ScriptedReply::Http(200, "OK", "1015")});
            this->Run(UpdateRequestUrl(SecureBase(server, c.certificate, c.host)));
            EXPECT_EQ(this->events, (std::vector<std::string>{c.holds ? "Success:1015" : "ConnectionFailed"}));
            EXPECT_EQ(server.Connections(), c.holds ? 1 : 0);
        }
    }
}

REGISTER_TYPED_TEST_SUITE_P(HttpTransportReplyTest, KeepsTheFinalRepliesRetryAfterAndDate,
                            ABadServerGetsNothingOfTheRequest, AnAddressCertificateHoldsOnlyWhereItNamesTheHost);

} // namespace quorvik::test
