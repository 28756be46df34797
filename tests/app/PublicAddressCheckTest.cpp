#include "MainWindowFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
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
class PublicAddress : public CycleFixture {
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
    std::string Current() const { return controls.txtCurrentIP.Text(); }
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

// A check-IP service for the IPv6 address, beside or instead of the IPv4 one: its answers are kept
// for the cycle, and nothing of it reaches an update or the Debug page yet.
constexpr const char* kCheck6Url = "http://checkip6.test/";

class PublicIpv6Address : public PublicAddress {
protected:
    std::size_t AsksOf(const std::string& url) const {
        return static_cast<std::size_t>(std::count_if(http.requests.begin(), http.requests.end(),
                                                      [&](const auto& request) { return request.url == url; }));
    }
    const PublicAddressCheck& Check6() const { return *window->PublicAddress6; }
};

TEST_F(PublicIpv6Address, IsAskedForBesideTheOwnNameAndItsAnswersAreKeptButNotSent) {
    SetAddress("192.168.1.20");
    WriteSettings("[config]\nconnection=1\ncheckip6=" + std::string(kCheck6Url) + "\n[beta]\npassword=pw\n");
    Start();
    Tick();
    ASSERT_EQ(AsksOf(kCheck6Url), 1u);
    EXPECT_EQ(Check6().Address(), "") << "none known before the service answers";
    EXPECT_EQ(Current(), "192.168.1.20") << "the IPv4 address still comes from the machine's own name";
    EXPECT_EQ(http.requests.size(), 1u) << "no update while the ask holds the connection";
    Answer("Your IP: 2001:DB8:1:0::9\n");
    EXPECT_EQ(Check6().Address(), "2001:db8:1::9");
    Tick();
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_NE(http.requests.back().url.find("IPAddress=192.168.1.20"), std::string::npos);
    EXPECT_EQ(http.requests.back().url.find("2001"), std::string::npos) << "nothing is sent over IPv6 yet";
    Answer("1015");

    // Refusals keep the last answer, say why to the cycle, and say nothing on the Debug page.
    const std::vector<std::pair<std::string, std::string>> refusals{
        {"fe80::1", "Not a global IPv6 address: fe80::1"},
        {"203.0.113.9", "Not an IPv6 address: 203.0.113.9"},
        {"2001:db8:1::9 2001:db8:1::a", "More than one address"},
    };
    for (const auto& [body, problem] : refusals) {
        Wait(5min);
        ASSERT_TRUE(http.Reply(HttpTransportResult::Replied, 200, body)) << body;
        EXPECT_EQ(Check6().Address(), "2001:db8:1::9") << body;
        EXPECT_EQ(Check6().Problem(), problem);
    }
    Wait(5min);
    ASSERT_TRUE(http.Reply(HttpTransportResult::ConnectFailed));
    EXPECT_EQ(Check6().Problem(), "Connection Failed");
    Wait(5min);
    Answer("2001:db8:2::9");
    EXPECT_EQ(Check6().Address(), "2001:db8:2::9");
    EXPECT_EQ(Check6().Problem(), "");
    EXPECT_THAT(Debug(), ElementsAre("Updating Host: \"beta\"", "   Host points to: 192.168.1.20"));
    EXPECT_EQ(AsksOf(kCheck6Url), 6u);
}

TEST_F(PublicIpv6Address, SharesTheConnectionWithTheIpv4AskOneAtATime) {
    SetAddress("192.168.1.20");
    WriteSettings("[config]\nconnection=1\ncheckip=" + std::string(kCheckUrl) + "\ncheckip6=" + kCheck6Url +
                  "\n[beta]\npassword=pw\n");
    Start();
    for (int round = 0; round < 2; ++round) {
        Tick();
        ASSERT_EQ(http.requests.back().url, kCheckUrl) << "the IPv4 ask first";
        Answer("203.0.113." + std::to_string(9 + round));
        Tick();
        ASSERT_EQ(http.requests.back().url, kCheck6Url);
        Answer("2001:db8:1::" + std::to_string(9 + round));
        EXPECT_EQ(Check6().Address(), "2001:db8:1::" + std::to_string(9 + round));
        Tick();
        ASSERT_NE(http.requests.back().url.find("IPAddress=203.0.113." + std::to_string(9 + round)), std::string::npos)
            << "the update once both asks are over";
        Answer("1015");
        // A local change asks both again at once, one after the other.
        changes.Announce({.interfaces = true});
        Wait(1s);
    }
    EXPECT_EQ(AsksOf(kCheckUrl), 3u);
    EXPECT_EQ(AsksOf(kCheck6Url), 2u);
}

TEST_F(PublicIpv6Address, IsNotAskedOnADialupLink) {
    WriteSettings("[config]\nconnection=0\ncheckip6=" + std::string(kCheck6Url) + "\n");
    Start();
    Tick();
    Tick();
    EXPECT_THAT(http.requests, IsEmpty());
}

} // namespace
} // namespace quorvik::test
