#include "update/UpdateExchange.h"

#include "platform/FileStore.h"
#include "platform/SecretCipher.h"
#include "settings/PasswordStore.h"
#include "settings/SettingsFile.h"
#include "support/RealFileStore.h"

#include "support/FailingFileStore.h"
#include "support/FakeCipher.h"
#include "support/FakeHttpTransport.h"
#include "support/FakeWidgets.h"
#include "support/TempFolder.h"
#include "update/UpdateProtocol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

using platform::HttpTransportResult;
using Lines = std::vector<std::string>;

class UpdateExchangeTest : public ::testing::Test {
protected:
    UpdateExchangeTest() {
        RouteClientEvents(http, &exchange);
        passwords.Write("home.example", "secret");
        settings.WriteString("home.example", "pointsto", "1.1.1.1");
        currentAddress = "10.0.0.7";
    }

    void Start(const std::string& host) {
        state.Begin(host);
        exchange.SendUpdate();
    }

    std::string PointsTo(const std::string& host) { return settings.ReadString(host, "pointsto", "nada"); }

    // No line may ever carry the password or the request.
    void ExpectNoSecretInDebugList() {
        for (const auto& line : lstDebug.lines) {
            EXPECT_EQ(line.find("secret"), std::string::npos) << line;
            EXPECT_EQ(line.find("cgi-bin"), std::string::npos) << line;
        }
    }

    test::TempFolder folder{"update"};
    RealFileStore disk;
    test::FailingFileStore store{disk, "Permission denied"};
    SettingsFile settings{store, folder.PathOf("Quorvik.INI")};
    test::FakeCipher cipher;
    PasswordStore passwords{settings, cipher};
    std::string currentAddress; // the update cycle's
    test::FakeDebugList lstDebug;
    UpdateState state;
    std::set<std::string> listed{"home.example", "other.example"};
    test::FakeHttpTransport transport;
    THttpClient http{transport};
    UpdateExchange exchange{settings,       passwords,
                            currentAddress, lstDebug,
                            state,          [this](const std::string& host) { return listed.contains(host); },
                            http,           "http://service.test:8080"};
};

TEST_F(UpdateExchangeTest, SendsTheHostsPasswordAndCurrentAddressAndWaits) {
    Start("home.example");
    ASSERT_EQ(transport.requests.size(), 1u);
    EXPECT_EQ(transport.requests[0].url, "http://service.test:8080/cgi-bin/cgi_updateip.exe"
                                         "?username=home.example&password=secret&IPAddress=10.0.0.7");
    EXPECT_TRUE(lstDebug.lines.empty());
    EXPECT_TRUE(state.UpdateBusy);
    EXPECT_EQ(state.UpdatingHost, "home.example");
}

TEST_F(UpdateExchangeTest, PasswordsAreSentAsOneValueEach) {
    passwords.Write("home.example", "p&IPAddress=6.6.6.6 x");
    Start("home.example");
    Start("other.example");
    ASSERT_EQ(transport.requests.size(), 2u);
    EXPECT_NE(transport.requests[0].url.find("&password=p%26IPAddress%3D6.6.6.6%20x&IPAddress=10.0.0.7"),
              std::string::npos);
    EXPECT_NE(transport.requests[1].url.find("&password=nada&"), std::string::npos) << "no password stored";
}

TEST_F(UpdateExchangeTest, WithoutAHostNothingIsSentAndTheStateEnds) {
    // A state left set would stop every later update.
    Start("");
    EXPECT_TRUE(transport.requests.empty());
    EXPECT_TRUE(lstDebug.lines.empty());
    EXPECT_FALSE(state.UpdateBusy);
}

TEST_F(UpdateExchangeTest, AnErrorOnTheWayToTheRequestEndsTheState) {
    // An unreadable settings file refuses nothing on reading, so a cipher that throws stands in for
    // whatever may fail between the start and the request.
    cipher.throwOnOpen = true;
    EXPECT_THROW(Start("home.example"), std::runtime_error);
    EXPECT_TRUE(transport.requests.empty());
    EXPECT_FALSE(state.UpdateBusy);
    EXPECT_EQ(state.UpdatingHost, "");
}

TEST_F(UpdateExchangeTest, UnreadablePasswordIsNeverSent) {
    cipher.lostKey = true;
    Start("home.example");
    EXPECT_TRUE(transport.requests.empty());
    EXPECT_EQ(lstDebug.lines, (Lines{"   Password Unreadable"}));
    EXPECT_FALSE(state.UpdateBusy);
    EXPECT_EQ(state.UpdatingHost, "");
}

// Whatever address the cycle holds, only a global IPv6 address goes to a provider: one of the
// local network would be published as it stands.
TEST_F(UpdateExchangeTest, AnIpv6AddressThatIsNotGlobalIsLeftOut) {
    settings.WriteString("home.example", "protocol", "dyndns2");
    settings.WriteString("home.example", "server", "https://members.test");
    currentAddress = "192.0.2.7";
    for (const char* local : {"fd00::9", "fe80::9", "::1", "2001:db8::7"}) {
        std::string address6 = local;
        exchange.FollowAddress6(address6);
        for (const char* use : {"yes", "only"}) {
            SCOPED_TRACE(std::string(local) + " " + use);
            settings.WriteString("home.example", "ipv6", use);
            lstDebug.lines.clear();
            transport.requests.clear();
            Start("home.example");
            const bool global = std::string(local) == "2001:db8::7";
            if (std::string(use) == "only" && !global) {
                EXPECT_TRUE(transport.requests.empty());
                EXPECT_EQ(lstDebug.lines, (Lines{"   Waiting For An IPv6 Address: " + address6 + " is not global"}));
                EXPECT_FALSE(state.UpdateBusy);
                continue;
            }
            ASSERT_EQ(transport.requests.size(), 1u);
            EXPECT_EQ(transport.requests[0].url.find("%3A%3A9"), std::string::npos) << transport.requests[0].url;
            EXPECT_EQ(transport.requests[0].url.find("%3A%3A1"), std::string::npos) << transport.requests[0].url;
            EXPECT_EQ(lstDebug.lines.front(), global ? "   Sending IPv6: 2001:db8::7"
                                                     : "   IPv6 Left Out: " + address6 +
                                                           " is not global, so the provider keeps the record it has");
            ASSERT_TRUE(transport.Reply(HttpTransportResult::Replied, 200, "good"));
        }
    }
}

struct SuccessCase {
    const char* name;
    std::string body;
    std::string line;
    std::string pointsTo;
    friend void PrintTo(const SuccessCase& c, std::ostream* os) { *os << c.name; }
};

class UpdateExchangeSuccessTest : public UpdateExchangeTest, public ::testing::WithParamInterface<SuccessCase> {};

TEST_P(UpdateExchangeSuccessTest, LogsTheReplyCodeAndStoresConfirmedAddresses) {
    Start("home.example");
    ASSERT_TRUE(transport.Reply(HttpTransportResult::Replied, 200, GetParam().body));
    EXPECT_EQ(lstDebug.lines, (Lines{GetParam().line}));
    EXPECT_EQ(PointsTo("home.example"), GetParam().pointsTo);
    EXPECT_FALSE(state.UpdateBusy);
    EXPECT_EQ(state.UpdatingHost, "");
    ExpectNoSecretInDebugList();
}

INSTANTIATE_TEST_SUITE_P(
    Replies, UpdateExchangeSuccessTest,
    ::testing::Values(SuccessCase{"HtmlPage1015", "<html><body>1015</body></html>", "   Host points to: 10.0.0.7",
                                  "10.0.0.7"},
                      SuccessCase{"Split1015", "1 0\r\n1 5", "   Host points to: 10.0.0.7", "10.0.0.7"},
                      SuccessCase{"Tagged1014", "10<br>14", "   Invalid Hostname", "1.1.1.1"},
                      SuccessCase{"Code1002WithText", "1002 wrong", "   Invalid Password", "1.1.1.1"},
                      SuccessCase{"HostWord", "Host updated", "   Host", "10.0.0.7"},
                      SuccessCase{"Ok", "OK", "   OK", "1.1.1.1"}, SuccessCase{"Empty", "", "   ", "1.1.1.1"},
                      SuccessCase{"AllMarkup", "<html> </html>", "   ", "1.1.1.1"},
                      SuccessCase{"UnclosedTag", "<p 1015", "   ", "1.1.1.1"},
                      SuccessCase{"TitleFirst", "<title>Result</title>1015", "   Resu", "1.1.1.1"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    HttpTransportResult result;
    int status;
    Lines lines;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class UpdateExchangeFailureTest : public UpdateExchangeTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(UpdateExchangeFailureTest, LogsItsLinesAndLeavesTheSettingsAlone) {
    Start("home.example");
    ASSERT_TRUE(transport.Reply(GetParam().result, GetParam().status, "1015"));
    EXPECT_EQ(lstDebug.lines, GetParam().lines);
    EXPECT_EQ(PointsTo("home.example"), "1.1.1.1");
    EXPECT_FALSE(state.UpdateBusy);
    EXPECT_EQ(state.UpdatingHost, "");
    ExpectNoSecretInDebugList();
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, UpdateExchangeFailureTest,
    ::testing::Values(FailureCase{"Status404", HttpTransportResult::Replied, 404, {"   Failure"}},
                      FailureCase{
                          "Status401", HttpTransportResult::Replied, 401, {"   Failure", "   Authorization Needed"}},
                      FailureCase{"HostNotFound", HttpTransportResult::HostNotFound, 0, {"   Invalid Host"}},
                      FailureCase{"Refused", HttpTransportResult::ConnectFailed, 0, {"   Connection Failed"}},
                      FailureCase{"Reset", HttpTransportResult::Failed, 0, {"   Failure"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused certificate is told apart from a service that is down, with the reason that the
// transport gave, on the second attempt as on the first.
TEST_F(UpdateExchangeTest, RefusedCertificateSaysWhyRatherThanConnectionFailed) {
    using platform::CertificateFault;
    const std::vector<std::pair<CertificateFault, std::string>> reasons{
        {CertificateFault::Untrusted, "not issued by an authority that this computer trusts"},
        {CertificateFault::Expired, "expired or not yet valid"},
        {CertificateFault::OtherName, "issued for another name"},
        {CertificateFault::Other, "refused by this computer's checks"}};
    for (const auto& [fault, reason] : reasons) {
        for (const int round : {1, 2}) {
            SCOPED_TRACE(reason + " #" + std::to_string(round));
            lstDebug.lines.clear();
            Start("home.example");
            platform::HttpReply reply;
            reply.result = HttpTransportResult::CertificateRefused;
            reply.certificateFault = fault;
            ASSERT_TRUE(transport.Reply(std::move(reply)));
            EXPECT_EQ(lstDebug.lines, (Lines{"   Certificate Not Trusted: " + reason}));
            EXPECT_EQ(PointsTo("home.example"), "1.1.1.1");
            EXPECT_FALSE(state.UpdateBusy);
        }
    }
    // The next failure to connect is a plain one again.
    lstDebug.lines.clear();
    Start("home.example");
    ASSERT_TRUE(transport.Reply(HttpTransportResult::ConnectFailed));
    EXPECT_EQ(lstDebug.lines, (Lines{"   Connection Failed"}));
}

TEST_F(UpdateExchangeTest, SuccessConfirmsTheAddressShownWhenTheReplyArrives) {
    Start("home.example");
    currentAddress = "10.0.0.8"; // a tick during the exchange
    ASSERT_TRUE(transport.Reply(HttpTransportResult::Replied, 200, "1015"));
    EXPECT_NE(transport.requests[0].url.find("IPAddress=10.0.0.7"), std::string::npos);
    EXPECT_EQ(lstDebug.lines, (Lines{"   Host points to: 10.0.0.8"}));
    EXPECT_EQ(PointsTo("home.example"), "10.0.0.8");
}

TEST_F(UpdateExchangeTest, HostDeletedDuringTheExchangeDoesNotComeBack) {
    Start("other.example");
    listed.erase("other.example");
    ASSERT_TRUE(transport.Reply(HttpTransportResult::Replied, 200, "1015"));
    EXPECT_EQ(lstDebug.lines, (Lines{"   Host points to: 10.0.0.7"}));
    EXPECT_EQ(settings.ReadSections(), (Lines{"home.example"}));
    EXPECT_FALSE(state.UpdateBusy);
}

TEST_F(UpdateExchangeTest, RefusedPointsToWriteIsLoggedAndTheStateStillEnds) {
    Start("home.example");
    store.refuseWrites = true;
    ASSERT_TRUE(transport.Reply(HttpTransportResult::Replied, 200, "1015"));
    EXPECT_EQ(lstDebug.lines, (Lines{"   Host points to: 10.0.0.7", "   Cannot Save Settings: Permission denied"}));
    EXPECT_FALSE(state.UpdateBusy);
    EXPECT_EQ(state.UpdatingHost, "");
    store.refuseWrites = false;
    EXPECT_EQ(PointsTo("home.example"), "1.1.1.1");
}

// A protocol that finds the host's record first and then updates it: two requests in one exchange.
class LookUpThenUpdate final : public UpdateProtocol {
public:
    TryRule Rule() const override { return TryRule::OncePerAddress; }
    NonPublicAddress WithoutPublicAddress(const HostSetup&) const override { return NonPublicAddress::Sent; }
    UpdateRequest FirstRequest(const RequestInputs& inputs, platform::IDebugList&) override {
        base_ = inputs.serviceBase;
        return UpdateRequest{base_ + "/records?name=" + inputs.host, {}};
    }
    UpdateOutcome Read(const ReplyInputs& inputs) override {
        if (inputs.ending != HttpEnding::Success) {
            return ReadTransportEnding(inputs);
        }
        const std::string& body = inputs.reply.body;
        if (body.starts_with("record ")) {
            return outcome::NextRequest{
                UpdateRequest{base_ + "/records/" + body.substr(7) + "?ip=" + std::string(inputs.address), {}}};
        }
        return outcome::Confirmed{"Host points to: " + std::string(inputs.address), std::string(inputs.address)};
    }

private:
    std::string base_;
};

ProtocolTable OnlyLookUpThenUpdate() {
    std::vector<ProtocolTable::Named> protocols;
    protocols.emplace_back("", std::make_unique<LookUpThenUpdate>());
    return ProtocolTable(std::move(protocols));
}

class UpdateExchangeStepsTest : public UpdateExchangeTest {
protected:
    UpdateExchangeStepsTest() {
        http.OnSuccess = [this](const HttpClientReply& reply) { steps.HTTPSuccess(reply); };
        http.OnFailure = [this](const HttpClientReply& reply) { steps.HTTPFailure(reply); };
    }
    void StartSteps(const std::string& host) {
        state.Begin(host);
        steps.SendUpdate();
    }

    UpdateExchange steps{settings,
                         passwords,
                         currentAddress,
                         lstDebug,
                         state,
                         [](const std::string&) { return true; },
                         http,
                         "http://service.test:8080",
                         nullptr,
                         nullptr,
                         OnlyLookUpThenUpdate()};
};

TEST_F(UpdateExchangeStepsTest, AnExchangeGoesOnThroughItsNextRequestAndEndsWithItsLastReply) {
    StartSteps("home.example");
    ASSERT_TRUE(transport.Reply(HttpTransportResult::Replied, 200, "record 42"));
    ASSERT_EQ(transport.requests.size(), 2u);
    EXPECT_EQ(transport.requests[0].url, "http://service.test:8080/records?name=home.example");
    EXPECT_EQ(transport.requests[1].url, "http://service.test:8080/records/42?ip=10.0.0.7");
    EXPECT_TRUE(lstDebug.lines.empty());
    EXPECT_TRUE(state.UpdateBusy) << "one exchange, still under way";
    ASSERT_TRUE(transport.Reply(HttpTransportResult::Replied, 200, "updated"));
    EXPECT_EQ(lstDebug.lines, (Lines{"   Host points to: 10.0.0.7"}));
    EXPECT_EQ(PointsTo("home.example"), "10.0.0.7");
    EXPECT_FALSE(state.UpdateBusy);

    // The next exchange starts from its first request again, and a failure of its second ends it.
    currentAddress = "10.0.0.8";
    StartSteps("home.example");
    ASSERT_TRUE(transport.Reply(HttpTransportResult::Replied, 200, "record 42"));
    ASSERT_TRUE(transport.Reply(HttpTransportResult::Replied, 503, ""));
    ASSERT_EQ(transport.requests.size(), 4u);
    EXPECT_EQ(transport.requests[2].url, "http://service.test:8080/records?name=home.example");
    EXPECT_EQ(transport.requests[3].url, "http://service.test:8080/records/42?ip=10.0.0.8");
    EXPECT_EQ(lstDebug.lines, (Lines{"   Host points to: 10.0.0.7", "   Failure"}));
    EXPECT_EQ(PointsTo("home.example"), "10.0.0.7");
    EXPECT_FALSE(state.UpdateBusy);
    EXPECT_FALSE(transport.Waiting());
}

} // namespace
} // namespace quorvik::test
