#include "update/HttpClient.h"

#include "support/FakeHttpTransport.h"
#include "support/HttpClientEvents.h"
#include "update/UpdateServiceBase.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

using platform::HttpReply;
using platform::HttpTransportResult;
using namespace std::chrono_literals;

class HttpClientTest : public ::testing::Test {
protected:
    HttpClientTest() { RecordEvents(http, events, lastReply); }

    static HttpReply Redirect(int status, const std::string& location) {
        HttpReply reply;
        reply.result = HttpTransportResult::Replied;
        reply.status = status;
        reply.hasLocation = true;
        reply.location = location;
        reply.elapsed = 1s;
        return reply;
    }

    test::FakeHttpTransport transport;
    THttpClient http{transport, HttpClientTimeouts{3s, 4s, 20s}};
    std::vector<std::string> events;
    HttpClientReply lastReply; // what the last event carried
};

TEST_F(HttpClientTest, SendsTheExactHeaderLinesWithTheHostAlone) {
    http.Get("http://service.test:8080/cgi-bin/cgi_updateip.exe?username=a");
    ASSERT_EQ(transport.requests.size(), 1u);
    const auto& request = transport.requests[0];
    EXPECT_EQ(request.url, "http://service.test:8080/cgi-bin/cgi_updateip.exe?username=a");
    EXPECT_EQ(request.headerLines, (std::vector<std::string>{
                                       "Host: service.test",
                                       "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff",
                                       "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript",
                                       "Content-type: application/x-www-form-urlencoded",
                                   }));
    EXPECT_EQ(request.lookupTimeout, 3s);
    EXPECT_EQ(request.connectTimeout, 4s);
    EXPECT_EQ(request.totalTimeout, 20s);
    EXPECT_EQ(request.maxBodyBytes, 64u * 1024u);
    EXPECT_TRUE(events.empty()) << "no event may fire before the reply";
    EXPECT_TRUE(http.Busy());
}

struct OutcomeCase {
    const char* name;
    friend void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }
    HttpTransportResult result;
    int status;
    std::vector<std::string> events;
};

class HttpClientOutcomeTest : public HttpClientTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(HttpClientOutcomeTest, FiresTheOutcomesEventsInOrder) {
    http.Get("http://service.test/x");
    ASSERT_TRUE(transport.Reply(GetParam().result, GetParam().status, "body"));
    EXPECT_EQ(events, GetParam().events);
    EXPECT_FALSE(http.Busy());
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, HttpClientOutcomeTest,
    ::testing::Values(OutcomeCase{"Status200", HttpTransportResult::Replied, 200, {"Success:body"}},
                      OutcomeCase{"Status298", HttpTransportResult::Replied, 298, {"Success:body"}},
                      OutcomeCase{"NotHttpIsStatusZero", HttpTransportResult::NotHttp, 0, {"Success:"}},
                      OutcomeCase{"Status299", HttpTransportResult::Replied, 299, {"Failure"}},
                      OutcomeCase{"Status304", HttpTransportResult::Replied, 304, {"Failure"}},
                      OutcomeCase{"Status404", HttpTransportResult::Replied, 404, {"Failure"}},
                      OutcomeCase{"Status401", HttpTransportResult::Replied, 401, {"Failure", "AuthenticationNeeded"}},
                      OutcomeCase{"Status500", HttpTransportResult::Replied, 500, {"Failure"}},
                      OutcomeCase{"HostNotFound", HttpTransportResult::HostNotFound, 0, {"InvalidHost"}},
                      OutcomeCase{"LookupTimedOut", HttpTransportResult::LookupTimedOut, 0, {"InvalidHost"}},
                      OutcomeCase{"ConnectFailed", HttpTransportResult::ConnectFailed, 0, {"ConnectionFailed"}},
                      OutcomeCase{"ConnectTimedOut", HttpTransportResult::ConnectTimedOut, 0, {"ConnectionFailed"}},
                      OutcomeCase{
                          "CertificateRefused", HttpTransportResult::CertificateRefused, 0, {"ConnectionFailed"}},
                      OutcomeCase{"OtherTransportError", HttpTransportResult::Failed, 0, {"Failure"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientTest, TellsHowTheExchangeEndedAndWhatTheLastReplyAskedFor) {
    http.Get("http://service.test/x");
    HttpReply busy;
    busy.result = HttpTransportResult::Replied;
    busy.status = 503;
    busy.retryAfter = "120";
    busy.date = "Sun, 06 Nov 1994 08:49:37 GMT";
    ASSERT_TRUE(transport.Reply(busy));
    EXPECT_EQ(lastReply.result, HttpTransportResult::Replied);
    EXPECT_EQ(lastReply.status, 503);
    EXPECT_EQ(lastReply.retryAfter, "120");
    EXPECT_EQ(lastReply.date, "Sun, 06 Nov 1994 08:49:37 GMT");

    // A redirect that cannot be followed is an answer all the same; the next exchange starts clean.
    http.Get("http://service.test/x");
    ASSERT_TRUE(transport.Reply(Redirect(302, "ftp://elsewhere.test/")));
    EXPECT_EQ(lastReply.result, HttpTransportResult::Replied);
    EXPECT_EQ(lastReply.retryAfter, "");
    EXPECT_EQ(lastReply.date, "");

    http.Get("http://service.test/x");
    ASSERT_TRUE(transport.Reply(HttpTransportResult::NotHttp, 0, "good"));
    EXPECT_EQ(lastReply.result, HttpTransportResult::Replied) << "an answer, though not HTTP";

    http.Get("http://service.test/x");
    ASSERT_TRUE(transport.Reply(HttpTransportResult::Replied, 200, "1015"));
    EXPECT_EQ(lastReply.body, "1015");
    EXPECT_EQ(http.Body(), "1015") << "the component's Body holds what OnSuccess carried";

    for (const auto result :
         {HttpTransportResult::CertificateRefused, HttpTransportResult::Failed, HttpTransportResult::ConnectFailed}) {
        http.Get("http://service.test/x");
        ASSERT_TRUE(transport.Reply(result));
        EXPECT_EQ(lastReply.result, result);
    }
}

TEST(BodyOfRawReplyTest, IsWhatFollowsTheFirstEmptyLineAfterTheStatusLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"SPAM garbage\r\n\r\n1015", "1015"},
        {"SPAM\nX: y\n\n1015\r\n\r\nmore", "1015\r\n\r\nmore"},
        {"SPAM\r\nX: y\n\r\n1015", "1015"},
        {"\r\n\r\n1015", "1015"}, // an empty status line is no header end
        {"\n1015", ""},
        {"1015", ""},
        {"SPAM\r\n1015", ""},
        {"SPAM\r\n\r", ""},
        {"", ""},
    };
    for (const auto& [raw, body] : cases) {
        EXPECT_EQ(BodyOfRawReply(raw), body) << ::testing::PrintToString(raw);
    }
}

TEST_F(HttpClientTest, FollowsEachRedirectStatusWithItsOwnHost) {
    http.Get("http://service.test:8080/start");
    ASSERT_TRUE(transport.Reply(Redirect(301, "http://second.test:9090/a")));
    ASSERT_TRUE(transport.Reply(Redirect(302, "/b")));
    ASSERT_TRUE(transport.Reply(Redirect(303, "c?x=1")));
    ASSERT_TRUE(transport.Reply(Redirect(307, "//third.test/d")));
    ASSERT_TRUE(transport.Reply(Redirect(308, "https://fourth.test/e")));
    ASSERT_TRUE(transport.Reply(HttpTransportResult::Replied, 200, "1015"));

    std::vector<std::string> urls;
    std::vector<std::string> hostLines;
    for (const auto& request : transport.requests) {
        urls.push_back(request.url);
        hostLines.push_back(request.headerLines.at(0));
        EXPECT_EQ(request.headerLines.size(), 4u);
    }
    EXPECT_EQ(urls, (std::vector<std::string>{"http://service.test:8080/start", "http://second.test:9090/a",
                                              "http://second.test:9090/b", "http://second.test:9090/c?x=1",
                                              "http://third.test/d", "https://fourth.test/e"}));
    EXPECT_EQ(hostLines, (std::vector<std::string>{"Host: service.test", "Host: second.test", "Host: second.test",
                                                   "Host: second.test", "Host: third.test", "Host: fourth.test"}));
    EXPECT_EQ(events, (std::vector<std::string>{"Success:1015"}));
    // Each hop took a second of the exchange's twenty.
    EXPECT_EQ(transport.requests.back().totalTimeout, 15s);
}

TEST_F(HttpClientTest, CredentialsFollowARedirectOnlyToTheSameHostOrItsHttps) {
    HttpRequestForm form = HttpRequestForm::NamingQuorvik();
    form.credentialLine = "Authorization: Basic YTpi";
    http.Get("http://members.test:8245/nic/update?hostname=a", form);
    ASSERT_TRUE(transport.Reply(Redirect(302, "/nic/update?hostname=a&x")));
    ASSERT_TRUE(transport.Reply(Redirect(302, "http://members.test/nic/update")));
    ASSERT_TRUE(transport.Reply(Redirect(301, "https://MEMBERS.test/nic/update")));
    ASSERT_TRUE(transport.Reply(Redirect(302, "https://elsewhere.test/nic/update")));
    ASSERT_TRUE(transport.Reply(HttpTransportResult::Replied, 200, "good"));

    std::vector<std::string> secondLines;
    for (const auto& request : transport.requests) {
        EXPECT_EQ(request.version, platform::HttpVersion::Http11);
        secondLines.push_back(request.headerLines.at(1));
    }
    EXPECT_EQ(transport.requests[0].headerLines.at(0), "Host: members.test:8245");
    // To http on another port, or to another host, the credentials stay behind.
    const std::string agent = std::string("User-Agent: Quorvik/") + QuorvikVersion;
    EXPECT_EQ(secondLines, (std::vector<std::string>{"Authorization: Basic YTpi", "Authorization: Basic YTpi", agent,
                                                     "Authorization: Basic YTpi", agent}));
}

// A plain-http answer could come from anyone on the way: once on https, the exchange stays there.
TEST_F(HttpClientTest, RedirectThatLeavesHttpsFailsAndSaysWhy) {
    struct Case {
        const char* start;
        std::vector<std::string> locations; // the last one leaves https
    };
    const std::vector<Case> cases{
        {"https://members.test/nic/update", {"http://members.test/nic/update"}},
        {"https://members.test:8443/nic/update", {"HTTP://elsewhere.test:8080/x"}},
        {"http://members.test/nic/update", {"https://members.test/nic/update", "http://members.test/nic/update"}},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            events.clear();
            transport.requests.clear();
            http.Get(c.start);
            for (const auto& location : c.locations) {
                ASSERT_TRUE(transport.Reply(Redirect(302, location)));
            }
            EXPECT_EQ(events, (std::vector<std::string>{"Failure"})) << c.start;
            EXPECT_EQ(transport.requests.size(), c.locations.size()) << "the plain-http address is never asked";
            EXPECT_EQ(lastReply.failureDetail, "Redirect to plain http refused");
            EXPECT_FALSE(http.Busy());
        }
    }
    // The next exchange starts without the last one's reason.
    events.clear();
    http.Get("https://members.test/nic/update");
    ASSERT_TRUE(transport.Reply(HttpTransportResult::Replied, 500, ""));
    EXPECT_EQ(events, (std::vector<std::string>{"Failure"}));
    EXPECT_EQ(lastReply.failureDetail, "");
}

HttpRequestForm PatchForm() {
    HttpRequestForm form = HttpRequestForm::NamingQuorvik();
    form.method = platform::HttpMethod::Patch;
    form.credentialLine = "Authorization: Bearer t0ken";
    form.lines.push_back("Content-Type: application/json");
    form.body = R"({"content":"203.0.113.7"})";
    return form;
}

TEST_F(HttpClientTest, SendsAPatchWithItsBodyAndLengthAndAGetAfterItWithNeither) {
    for (int round = 0; round < 2; ++round) {
        transport.requests.clear();
        http.Get("https://api.test/records/1", PatchForm());
        ASSERT_TRUE(transport.Reply(HttpTransportResult::Replied, 200, "{}"));
        http.Get("https://api.test/records?name=a");
        ASSERT_TRUE(transport.Reply(HttpTransportResult::Replied, 200, "{}"));

        ASSERT_EQ(transport.requests.size(), 2u);
        const auto& patch = transport.requests[0];
        EXPECT_EQ(patch.method, platform::HttpMethod::Patch);
        EXPECT_EQ(patch.body, R"({"content":"203.0.113.7"})");
        EXPECT_EQ(patch.headerLines,
                  (std::vector<std::string>{"Host: api.test", "Authorization: Bearer t0ken",
                                            std::string("User-Agent: Quorvik/") + QuorvikVersion, "Connection: close",
                                            "Content-Type: application/json", "Content-Length: 25"}));
        const auto& get = transport.requests[1];
        EXPECT_EQ(get.method, platform::HttpMethod::Get);
        EXPECT_EQ(get.body, "");
        EXPECT_EQ(get.headerLines.back(), "Content-type: application/x-www-form-urlencoded");
    }
}

// A 307 or 308 repeats the request elsewhere; any other redirect of a change would leave what it
// does to a guess.
TEST_F(HttpClientTest, PatchFollowsOnlyARedirectThatKeepsTheMethod) {
    struct Case {
        int status;
        const char* location;
        bool followed;
        bool credentials; // on the second request
    };
    const std::vector<Case> cases{
        {307, "/records/2", true, true},           {308, "https://other.test/records/1", true, false},
        {300, "/records/2", false, false},         {301, "/records/2", false, false},
        {302, "https://api.test/x", false, false}, {303, "/done", false, false},
    };
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.status);
            events.clear();
            transport.requests.clear();
            http.Get("https://api.test/records/1", PatchForm());
            ASSERT_TRUE(transport.Reply(Redirect(c.status, c.location)));
            if (!c.followed) {
                EXPECT_EQ(transport.requests.size(), 1u);
                EXPECT_EQ(events, (std::vector<std::string>{"Failure"}));
                EXPECT_EQ(lastReply.failureDetail,
                          "Redirect of a PATCH refused (HTTP " + std::to_string(c.status) + ")");
                continue;
            }
            ASSERT_TRUE(transport.Reply(HttpTransportResult::Replied, 200, "{}"));
            ASSERT_EQ(transport.requests.size(), 2u);
            const auto& again = transport.requests[1];
            EXPECT_EQ(again.method, platform::HttpMethod::Patch);
            EXPECT_EQ(again.body, R"({"content":"203.0.113.7"})");
            EXPECT_EQ(again.headerLines.back(), "Content-Length: 25");
            EXPECT_EQ(again.headerLines.at(1) == "Authorization: Bearer t0ken", c.credentials);
            EXPECT_EQ(events, (std::vector<std::string>{"Success:{}"}));
            EXPECT_EQ(lastReply.failureDetail, "");
        }
    }
}

TEST_F(HttpClientTest, RedirectStatus300IsFollowed) {
    http.Get("http://service.test/start");
    ASSERT_TRUE(transport.Reply(Redirect(300, "/other")));
    EXPECT_EQ(transport.requests.size(), 2u);
    EXPECT_TRUE(events.empty());
}

TEST_F(HttpClientTest, SixthRedirectInARowFails) {
    http.Get("http://service.test/start");
    for (int hop = 0; hop < THttpClient::kMaxRedirects; ++hop) {
        ASSERT_TRUE(transport.Reply(Redirect(302, "/start")));
        ASSERT_TRUE(events.empty());
    }
    ASSERT_TRUE(transport.Reply(Redirect(302, "/start")));
    EXPECT_EQ(transport.requests.size(), 6u);
    EXPECT_EQ(events, (std::vector<std::string>{"Failure"}));
    EXPECT_FALSE(transport.Waiting());
}

TEST_F(HttpClientTest, RedirectThatCannotBeFollowedFails) {
    struct Case {
        HttpReply reply;
        const char* why;
    };
    HttpReply noLocation = Redirect(302, "");
    noLocation.hasLocation = false;
    const std::vector<Case> cases{
        {noLocation, "no Location"},
        {Redirect(302, "ftp://service.test/x"), "other scheme"},
        {Redirect(305, "/x"), "status not followed"},
        {Redirect(399, "/x"), "status not followed"},
    };
    for (const auto& c : cases) {
        events.clear();
        transport.requests.clear();
        http.Get("http://service.test/start");
        ASSERT_TRUE(transport.Reply(c.reply));
        EXPECT_EQ(events, (std::vector<std::string>{"Failure"})) << c.why;
        EXPECT_EQ(transport.requests.size(), 1u) << c.why;
    }
}

TEST_F(HttpClientTest, RedirectsEndWhenTheExchangesTimeIsUsedUp) {
    http.Get("http://service.test/start");
    HttpReply slow = Redirect(302, "/again");
    slow.elapsed = 20s;
    ASSERT_TRUE(transport.Reply(slow));
    EXPECT_EQ(events, (std::vector<std::string>{"Failure"}));
    EXPECT_EQ(transport.requests.size(), 1u);
}

TEST_F(HttpClientTest, CancelledExchangeFiresNothing) {
    http.Get("http://service.test/start");
    http.Cancel();
    EXPECT_FALSE(http.Busy());
    EXPECT_FALSE(transport.Waiting());
    EXPECT_EQ(transport.cancels, 1);
    EXPECT_TRUE(events.empty());
}

TEST_F(HttpClientTest, UnusableUrlFailsWithoutARequest) {
    http.Get("http://user:secret@service.test/x");
    EXPECT_TRUE(transport.requests.empty());
    EXPECT_EQ(events, (std::vector<std::string>{"Failure"}));
    EXPECT_FALSE(http.Busy());
}

} // namespace
} // namespace quorvik::test
