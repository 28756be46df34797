// The Windows HTTP transport under the real HTTP client, against a scripted service on 127.0.0.1,
// in the clear and through the system's secure channel (the program runs under the test
// authority, tests/support/tls): the request goes out byte for byte as on Linux, every way the
// service answers ends as it does there, and a server whose certificate does not hold gets nothing.

#include "platform/win32/Win32HttpTransport.h"

#include "Win32Pump.h"
#include "support/HttpTransportCases.h"
#include "support/HttpTransportTest.h"
#include "support/ScriptedHttpServer.h"
#include "support/TlsFront.h"
#include "update/HttpClient.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace quorvik::test {
namespace {

using namespace std::chrono_literals;
using Then = ScriptedReply::Then;

// The Windows transport, whose events come as the thread's window messages.
struct Win32Backend {
    static bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        return test::PumpUntil(done, limit);
    }

    platform::ExceptionGuard guard;
    win32::Win32HttpTransport transport{guard, TestHostOptions<win32::Win32HttpTransportOptions>()};
};

class Win32ClientTest : public HttpTransportTest<Win32Backend> {};

INSTANTIATE_TYPED_TEST_SUITE_P(Win32ClientTest, HttpTransportRequestTest, Win32Backend);
INSTANTIATE_TYPED_TEST_SUITE_P(Win32ClientTest, HttpTransportReplyTest, Win32Backend);

// The tests that need the TLS front and nothing else.
class Win32SecureTest : public Win32ClientTest {
protected:
    // A skip in SetUp keeps the test body from running at all.
    void SetUp() override {
        if (!TlsFrontAvailable()) {
            GTEST_SKIP() << kNoTlsFront;
        }
    }
};

// Wine's ntdll exports this function and Windows' own does not. The library is loaded in every
// process, so asking for its handle is enough and there is nothing to release.
bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Each way of answering, in the clear and through the secure channel.
class Win32OutcomeTest : public Win32ClientTest,
                         public ::testing::WithParamInterface<std::tuple<TransportReplyCase, bool>> {};

TEST_P(Win32OutcomeTest, EndsInOneOutcome) {
    const auto& [reply, secure] = GetParam();
    if (UnderWine() && std::string_view(reply.name) == "ResetInsideBody") {
        // Wine 8 reports a connection reset by the peer as an orderly close (FD_CLOSE without an
        // error, then the end of the data), so the part that came reads as a whole reply there.
        GTEST_SKIP() << "Wine does not report a reset after data";
    }
    if (secure && !TlsFrontAvailable()) {
        GTEST_SKIP() << kNoTlsFront;
    }
    ScriptedHttpServer server({reply.reply});
    Run(secure ? SecureBase(server) + "/x" : Path(server, "/x"));
    EXPECT_EQ(events, reply.events);
    // One request also shows that a failed exchange is not tried again.
    EXPECT_EQ(server.Requests().size(), 1u);
}

// Every reply case runs twice, with false for the clear and true for the secure channel.
INSTANTIATE_TEST_SUITE_P(Replies, Win32OutcomeTest,
                         ::testing::Combine(::testing::ValuesIn(TransportReplyCases()), ::testing::Bool()),
                         [](const auto& info) {
                             // The suffix keeps the two runs of one case apart, because the test
                             // library demands a unique name for each.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "OverTls" : "");
                         });

// One transport carries exchange after exchange: each new one ends the secure channel of the one
// before, whether that channel stood or its certificate was refused.
TEST_F(Win32SecureTest, RunsOneSecureExchangeAfterAnother) {
    for (const int round : {1, 2, 3}) {
        SCOPED_TRACE(round);
        events.clear();
        ScriptedHttpServer good({ScriptedReply::Http(200, "OK", "1015")});
        Run(UpdateRequestUrl(SecureBase(good)));
        EXPECT_EQ(events, (std::vector<std::string>{"Success:1015"}));
        EXPECT_EQ(good.Requests().size(), 1u);

        events.clear();
        ScriptedHttpServer refused({ScriptedReply::Http(200, "OK", "1015")});
        Run(UpdateRequestUrl(SecureBase(refused, TlsCertificate::Untrusted)));
        EXPECT_EQ(events, (std::vector<std::string>{"ConnectionFailed"}));
        EXPECT_EQ(refused.Connections(), 0);
    }
}

TEST_F(Win32ClientTest, AServerThatSpeaksNoTlsIsAFailedConnection) {
    // Uses no TLS front, so this test also runs where the front is missing.
    ScriptedHttpServer plain({ScriptedReply::Http(200, "OK", "1015")});
    Run("https://service.test:" + std::to_string(plain.Port()) + "/x");
    EXPECT_EQ(events, (std::vector<std::string>{"ConnectionFailed"}));
}

TEST_F(Win32ClientTest, FollowsRedirectsWithAHostLineForEachAndStopsAfterFive) {
    // The target is made before the server that redirects to it, because its port goes into the
    // Location line.
    ScriptedHttpServer second({ScriptedReply::Http(200, "OK", "1015")});
    ScriptedHttpServer first({ScriptedReply::Http(
        302, "Found", "", {"Location: http://other.test:" + std::to_string(second.Port()) + "/third"})});
    Run(Path(first, "/first"));
    ASSERT_EQ(second.Requests().size(), 1u);
    // The second request names the new host, and its Host line carries no port although the
    // address has one.
    EXPECT_EQ(second.Requests()[0], "GET /third HTTP/1.0\r\nHost: other.test\r\n" + kAcceptAndTypeLines);
    EXPECT_EQ(events, (std::vector<std::string>{"Success:1015"}));

    events.clear();
    ScriptedHttpServer loop({ScriptedReply::Http(302, "Found", "", {"Location: /loop"})});
    Run(Path(loop, "/loop"));
    // The first request plus five followed redirects make six; the sixth redirect is not followed
    // and ends the exchange as a failure.
    EXPECT_EQ(loop.Requests().size(), 6u);
    EXPECT_EQ(events, (std::vector<std::string>{"Failure"}));
}

TEST_F(Win32SecureTest, FollowsARedirectToHttpsAsAnyOther) {
    ScriptedHttpServer secure({ScriptedReply::Http(200, "OK", "1015")});
    ScriptedHttpServer first({ScriptedReply::Http(
        302, "Found", "", {"Location: " + SecureBase(secure, TlsCertificate::Trusted, "other.test") + "/third"})});
    Run(Path(first, "/first"));
    // The count is taken behind the TLS front, so the request arrived there through the secure
    // channel.
    ASSERT_EQ(secure.Requests().size(), 1u);
    EXPECT_EQ(secure.Requests()[0], "GET /third HTTP/1.0\r\nHost: other.test\r\n" + kAcceptAndTypeLines);
    EXPECT_EQ(events, (std::vector<std::string>{"Success:1015"}));
}

TEST_F(Win32ClientTest, ReadsNoMoreThanTheCapOfALongBody) {
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "https" : "http");
        if (secure && !TlsFrontAvailable()) {
            GTEST_SKIP() << kNoTlsFront;
        }
        events.clear();
        // The body is 10 MiB and four bytes, far beyond the cap of 64 KiB.
        ScriptedHttpServer server({ScriptedReply::Http(200, "OK", "1015" + std::string(10 << 20, 'x'))});
        Run(secure ? SecureBase(server) + "/x" : Path(server, "/x"));
        ASSERT_EQ(events.size(), 1u);
        // The prefix has 8 characters and the kept body 65536, so the event is 65544 long.
        // Reaching the cap is still a success, not a failure.
        EXPECT_EQ(events[0].size(), std::string("Success:").size() + 64 * 1024);
        EXPECT_TRUE(events[0].starts_with("Success:1015xx"));
    }
}

TEST_F(Win32ClientTest, AnUnknownHostAndARefusedConnectionHaveTheirOwnOutcomes) {
    Run("http://nowhere.invalid/x");
    EXPECT_EQ(events, (std::vector<std::string>{"InvalidHost"}));

    events.clear();
    int closedPort = 0;
    {
        // The server lives only in this block. Its port was free a moment ago and nothing listens
        // there any more, so the connection is refused.
        const ScriptedHttpServer gone({ScriptedReply::Http(200, "OK", "")});
        closedPort = gone.Port();
    }
    Run("http://127.0.0.1:" + std::to_string(closedPort) + "/x");
    EXPECT_EQ(events, (std::vector<std::string>{"ConnectionFailed"}));

    // The system's own lookup of a name that does not exist.
    events.clear();
    // This name is not among the fixed hosts, so the request goes to the real lookup; the invalid
    // domain is reserved and never resolves.
    Run("http://no-such-host.invalid/x");
    EXPECT_EQ(events, (std::vector<std::string>{"InvalidHost"}));
}

TEST_F(Win32ClientTest, AServiceThatDripsIsCutOffAtTheExchangesTimeOut) {
    // The head and one byte of the body arrive, then nothing more. The outcome must be a failure,
    // not a success with the part that came.
    ScriptedHttpServer server({{"HTTP/1.0 200 OK\r\n\r\n1", Then::Hold}});
    const auto start = std::chrono::steady_clock::now();
    Run(Path(server, "/x"));
    EXPECT_EQ(events, (std::vector<std::string>{"Failure"}));
    // The bound lies 100 ms below the longest time-out, and well above the 500 ms ones, so it
    // tells them apart.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 900ms);
}

TEST_F(Win32ClientTest, AHandshakeThatNeverEndsCountsAsConnecting) {
    // A server that takes the connection and says nothing: the client's hello goes unanswered.
    ScriptedHttpServer silent({{"", Then::Hold}});
    Run("https://service.test:" + std::to_string(silent.Port()) + "/x");
    EXPECT_EQ(events, (std::vector<std::string>{"ConnectionFailed"}));
}

TEST_F(Win32ClientTest, ACancelledExchangeNeverReports) {
    ScriptedHttpServer server({{"", Then::Hold}});
    bool reported = false;
    platform::HttpRequest request;
    request.url = Path(server, "/x");
    // Goes to the transport directly, past the client, so that only the transport's own silence
    // after a cancel is tested.
    transport.Get(request, [&](platform::HttpReply) { reported = true; });
    transport.Cancel();
    // The condition never holds, so this dispatches messages for the full 300 ms and gives a late
    // report every chance to arrive.
    PumpUntil([] { return false; }, 300ms);
    EXPECT_FALSE(reported);
}

} // namespace
} // namespace quorvik::test
