#include "MainWindowFixture.h"

#include <gmock/gmock.h>

#include <chrono>
#include <ostream>

namespace quorvik::test {
namespace {

using platform::HttpTransportResult;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

constexpr const char* kCheckUrl = "http://checkip.test/";

// Cable/DSL behind a router: the machine's own name gives the local network's address, a
// check-IP service the public one.
class PublicAddress : public MainWindowFixture {
protected:
    void StartWith(const std::string& config, const std::string& hosts = "[beta]\npassword=pw\n") {
        SetAddress("192.168.1.20");
        WriteSettings("[config]\nconnection=1\ncheckip=" + std::string(kCheckUrl) + "\n" + config + hosts);
        Start();
    }
    // The requests that went to the check-IP service, and those that went elsewhere.
    std::size_t Asks() const { return CountRequests(true); }
    std::size_t Updates() const { return CountRequests(false); }
    std::size_t CountRequests(bool asks) const {
        std::size_t count = 0;
        for (const auto& request : http.requests) {
            count += (request.url == kCheckUrl) == asks ? 1 : 0;
        }
        return count;
    }
    void Answer(const std::string& body) { ASSERT_TRUE(http.Reply(HttpTransportResult::Replied, 200, body)); }
    std::string Current() const { return controls.txtCurrentIP.Text(); }
    const Lines& Debug() const { return controls.lstDebug.lines; }
    void Wait(std::chrono::seconds span) { timers.Advance(std::chrono::milliseconds(span).count()); }
};

struct AnswerCase {
    const char* name;
    HttpTransportResult result;
    std::string body;
    std::string address; // the current address after the answer
    Lines debug;         // before any update starts
    friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
};

class PublicAddressAnswer : public PublicAddress, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(PublicAddressAnswer, GivesTheCurrentAddressOrNone) {
    StartWith("");
    Tick();
    ASSERT_EQ(Asks(), 1u);
    EXPECT_EQ(Current(), "127.0.0.1") << "nothing is known before the service answers";
    EXPECT_EQ(Updates(), 0u);
    ASSERT_TRUE(http.Reply(GetParam().result, 200, GetParam().body));
    Tick();
    EXPECT_EQ(Current(), GetParam().address);
    if (GetParam().address == "127.0.0.1") {
        EXPECT_THAT(Debug(), ElementsAre(GetParam().debug[0]));
        EXPECT_EQ(Updates(), 0u) << "the local network's address is never sent";
    } else {
        EXPECT_THAT(Debug(), ElementsAre("Updating Host: \"beta\""));
        ASSERT_EQ(Updates(), 1u);
        EXPECT_NE(http.requests.back().url.find("IPAddress=" + GetParam().address), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PublicAddressAnswer,
    ::testing::Values(
        AnswerCase{"PlainText", HttpTransportResult::Replied, "203.0.113.9\n", "203.0.113.9", {}},
        AnswerCase{"HtmlPage",
                   HttpTransportResult::Replied,
                   "<html><head><title>Current IP Check</title></head><body>Current IP Address: 198.51.100.4</body>"
                   "</html>",
                   "198.51.100.4",
                   {}},
        AnswerCase{"ServerBuildBeforeTheLabel",
                   HttpTransportResult::Replied,
                   "Server 1.0.0.0 build; Current IP Address: 198.51.100.20",
                   "198.51.100.20",
                   {}},
        AnswerCase{"TwoAddresses",
                   HttpTransportResult::Replied,
                   "1.0.0.0 198.51.100.20",
                   "127.0.0.1",
                   {"Cannot Check Address: More than one address"}},
        AnswerCase{"LeadingZeros",
                   HttpTransportResult::Replied,
                   "011.022.033.044",
                   "127.0.0.1",
                   {"Cannot Check Address: Leading zeros in an address: 011.022.033.044"}},
        AnswerCase{"Garbage",
                   HttpTransportResult::Replied,
                   "version 1.2.3 of 999.1.1.1",
                   "127.0.0.1",
                   {"Cannot Check Address: No address in the reply"}},
        AnswerCase{"PrivateAddress",
                   HttpTransportResult::Replied,
                   "192.168.1.20",
                   "127.0.0.1",
                   {"Cannot Check Address: Not a public address: 192.168.1.20"}},
        AnswerCase{"SharedAddressSpace",
                   HttpTransportResult::Replied,
                   "100.64.0.1",
                   "127.0.0.1",
                   {"Cannot Check Address: Not a public address: 100.64.0.1"}},
        AnswerCase{"Loopback",
                   HttpTransportResult::Replied,
                   "127.0.0.2",
                   "127.0.0.1",
                   {"Cannot Check Address: Not a public address: 127.0.0.2"}},
        AnswerCase{"LinkLocal",
                   HttpTransportResult::Replied,
                   "169.254.3.4",
                   "127.0.0.1",
                   {"Cannot Check Address: Not a public address: 169.254.3.4"}},
        AnswerCase{"Nothing",
                   HttpTransportResult::ConnectFailed,
                   "",
                   "127.0.0.1",
                   {"Cannot Check Address: Connection Failed"}},
        AnswerCase{"CertificateRefused",
                   HttpTransportResult::CertificateRefused,
                   "",
                   "127.0.0.1",
                   {"Cannot Check Address: Certificate Not Trusted: refused by this computer's checks"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PublicAddress, IsAskedEveryFiveMinutesAndAFailedAskKeepsTheLastAnswer) {
    StartWith("");
    Tick();
    Answer("203.0.113.9");
    Wait(5min - 2s);
    EXPECT_EQ(Asks(), 1u) << "between asks the last answer stands";
    Answer("1015"); // the update of beta
    Wait(2s);
    ASSERT_EQ(Asks(), 2u);
    ASSERT_TRUE(http.Reply(HttpTransportResult::ConnectFailed));
    Wait(5min);
    ASSERT_EQ(Asks(), 3u);
    ASSERT_TRUE(http.Reply(HttpTransportResult::Failed));
    Tick();
    EXPECT_EQ(Current(), "203.0.113.9");
    EXPECT_THAT(Debug(), ElementsAre("Updating Host: \"beta\"", "   Host points to: 203.0.113.9",
                                     "Cannot Check Address: Connection Failed"))
        << "said once";
}

TEST_F(PublicAddress, UnclearRepliesSendNothingUntilAClearOneComes) {
    StartWith("");
    Tick();
    Answer("1.0.0.0 203.0.113.9");
    Wait(5min);
    ASSERT_EQ(Asks(), 2u);
    Answer("011.022.033.044");
    Tick();
    EXPECT_EQ(Current(), "127.0.0.1");
    EXPECT_EQ(Updates(), 0u);
    Wait(5min);
    ASSERT_EQ(Asks(), 3u);
    Answer("Server 1.0.0.0 build; Current IP Address: 198.51.100.20");
    Tick();
    EXPECT_EQ(Current(), "198.51.100.20");
    ASSERT_EQ(Updates(), 1u);
    EXPECT_NE(http.requests.back().url.find("IPAddress=198.51.100.20"), std::string::npos);
    EXPECT_THAT(Debug(), ElementsAre("Cannot Check Address: More than one address", "Updating Host: \"beta\""))
        << "said once";
}

TEST_F(PublicAddress, ALocalChangeAsksAtOnceAndCheckEveryHasAFloor) {
    StartWith("checkevery=5\n", "");
    Tick();
    Answer("203.0.113.9");
    Wait(59s);
    EXPECT_EQ(Asks(), 1u) << "at least a minute between asks";
    changes.Announce({.interfaces = true});
    EXPECT_EQ(Asks(), 2u);
    Answer("203.0.113.10");
    Tick();
    EXPECT_EQ(Current(), "203.0.113.10");
}

TEST_F(PublicAddress, WithoutACheckIpServiceTheOwnNameIsUsed) {
    SetAddress("192.168.1.20");
    WriteSettings("[config]\nconnection=1\n");
    Start();
    Tick();
    EXPECT_EQ(Current(), "192.168.1.20");
    EXPECT_THAT(http.requests, IsEmpty());
}

} // namespace
} // namespace quorvik::test
