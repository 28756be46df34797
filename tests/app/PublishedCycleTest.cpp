// The name servers asked after a confirmed update, on the window's update cycle: which hosts have
// them asked, the Debug lines, the red light and the one update sent again when they do not agree
// in time, and the checks of an address that changed.

#include "MainWindowFixture.h"

#include <gmock/gmock.h>

#include <chrono>
#include <map>
#include <ostream>

namespace quorvik::test {
namespace {

using platform::HttpTransportResult;
using platform::ServerAnswer;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

constexpr const char* kHost = "alpha.example.test";
const std::string kDynDns2 = "[alpha.example.test]\npassword=pw\nprotocol=dyndns2\nserver=http://members.test\n";
const platform::ZoneServers kZone{"example.test",
                                  {{"ns1.example.test", "127.0.0.21"}, {"ns2.example.test", "127.0.0.22"}}};

class PublishedCycle : public CycleFixture {
protected:
    void StartWith(const std::string& hosts) {
        WriteSettings("[config]\nconnection=1\n" + hosts);
        auto services = Services(SettingsPath(), "http://update.test:8080");
        services.publishedSchedule.giveUp = 60s;
        window = std::make_unique<TfrmQuorvik>(std::move(services));
        nameServers.now = [this] { return timers.NowMs(); };
    }
    // Runs whole seconds, each question to the name servers answered as soon as it is asked.
    void Run(int seconds) {
        AnswerQuestions();
        for (int i = 0; i < seconds; ++i) {
            Tick();
            AnswerQuestions();
        }
    }
    void AnswerQuestions() {
        while (nameServers.AnswerWith(kZone, [this](const std::string& server) { return served.at(server); })) {
        }
    }
    void ServeEverywhere(const std::string& address) {
        served = {{"ns1.example.test", {true, {address}}}, {"ns2.example.test", {true, {address}}}};
    }
    bool ShownGreen() {
        controls.lstStatusHosts.UserSelect(kHost);
        return controls.imgStatus.picture == controls.imgGreen.picture;
    }

    std::map<std::string, ServerAnswer> served;
};

TEST_F(PublishedCycle, AConfirmedAddressIsPublishedOnceEveryServerAnswersItAndAgainAfterTheAddressChanges) {
    StartWith(kDynDns2 + "verify=1\n");
    for (const std::string address : {"203.0.113.7", "203.0.113.8"}) {
        SetAddress(address);
        ServeEverywhere(address);
        Tick();
        ASSERT_TRUE(http.Waiting());
        Answer("good " + address);
        EXPECT_EQ(Debug().back(), "   Host points to: " + address);
        ASSERT_TRUE(nameServers.Waiting()) << "the zone is looked for as the confirmation comes";
        EXPECT_EQ(nameServers.questions.back().host, kHost);
        Run(3);
        EXPECT_EQ(Debug().back(), "   Published: " + address + " for \"alpha.example.test\" after 2 seconds");
        EXPECT_TRUE(ShownGreen());
    }
    EXPECT_EQ(http.requests.size(), 2u);
}

TEST_F(PublishedCycle, ServersThatDoNotAgreeInTimeTurnTheLightRedAndTheHostIsSentOnceMore) {
    StartWith(kDynDns2 + "verify=1\n");
    SetAddress("203.0.113.7");
    ServeEverywhere("203.0.113.7");
    served["ns2.example.test"] = ServerAnswer{true, {"203.0.113.6"}};
    Tick();
    Answer("good 203.0.113.7");
    Run(30);
    EXPECT_TRUE(ShownGreen()) << "green while the check is under way";
    Run(32);
    EXPECT_THAT(Debug(),
                ::testing::Contains("   Not Published: 203.0.113.7 for \"alpha.example.test\" after 61 seconds: "
                                    "ns2.example.test (127.0.0.22) answers 203.0.113.6"));
    EXPECT_FALSE(ShownGreen());
    Run(2);
    ASSERT_EQ(http.requests.size(), 2u) << "sent once more";
    EXPECT_EQ(http.requests[1].url, http.requests[0].url);
    Answer("nochg 203.0.113.7");
    Run(3 * 60);
    EXPECT_EQ(http.requests.size(), 2u) << "then only the name servers are asked";
    EXPECT_FALSE(ShownGreen());
    served["ns2.example.test"] = ServerAnswer{true, {"203.0.113.7"}};
    Run(62);
    EXPECT_THAT(Debug().back(), ::testing::StartsWith("   Published: 203.0.113.7 for \"alpha.example.test\" after "));
    EXPECT_TRUE(ShownGreen());
}

TEST_F(PublishedCycle, AnAddressChangeEndsTheCheckOfTheOldAddress) {
    StartWith(kDynDns2 + "verify=1\n");
    SetAddress("203.0.113.7");
    ServeEverywhere("203.0.113.6");
    Tick();
    Answer("good 203.0.113.7");
    Run(20);
    SetAddress("203.0.113.8");
    Tick();
    ASSERT_TRUE(http.Waiting());
    Answer("911"); // passing: the new address is not confirmed, so nothing is checked for it
    const std::size_t asked = nameServers.questions.size();
    Run(120);
    EXPECT_EQ(nameServers.questions.size(), asked);
    for (const std::string& line : Debug()) {
        EXPECT_EQ(line.find("Published"), std::string::npos) << line;
    }
}

TEST_F(PublishedCycle, AHostDeletedWhileItsServersDisagreeIsNeitherSentAgainNorCheckedOnceTheyGiveUp) {
    StartWith(kDynDns2 + "verify=1\n");
    SetAddress("203.0.113.7");
    ServeEverywhere("203.0.113.6");
    Tick();
    Answer("good 203.0.113.7");
    Run(20);
    controls.lstHosts.UserSelect(kHost);
    dialogs.AnswerQuestion(platform::Answer::Yes);
    controls.cmdDelete.Click();
    Run(50);
    EXPECT_FALSE(window->Published->Checking(kHost));
    const std::size_t asked = nameServers.questions.size();
    Run(2 * 60);
    EXPECT_EQ(nameServers.questions.size(), asked);
    EXPECT_EQ(http.requests.size(), 1u);
}

struct UncheckedCase {
    const char* name;
    std::string section;
    std::vector<std::string> replies;
    friend void PrintTo(const UncheckedCase& c, std::ostream* os) { *os << c.name; }
};

class PublishedUnchecked : public PublishedCycle, public ::testing::WithParamInterface<UncheckedCase> {};

TEST_P(PublishedUnchecked, ConfirmedButNoNameServerAsked) {
    StartWith(GetParam().section);
    SetAddress("203.0.113.7");
    Tick();
    for (const std::string& reply : GetParam().replies) {
        Answer(reply);
    }
    EXPECT_THAT(Debug().back(), ::testing::StartsWith("   Host points to: "));
    Run(5);
    EXPECT_TRUE(nameServers.questions.empty());
}

std::string CloudflareRecord(bool proxied, const std::string& content = "203.0.113.7") {
    return std::string(R"({"id":"372e67954025e0ba6aaa6d586b9e0b59","type":"A","name":"alpha.example.test",)") +
           R"("content":")" + content + R"(","proxied":)" + (proxied ? "true" : "false") + "}";
}
std::string CloudflareOk(const std::string& result) {
    return R"({"result":)" + result + R"(,"success":true,"errors":[],"messages":[]})";
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, PublishedUnchecked,
    ::testing::Values(UncheckedCase{"WithoutVerify", kDynDns2, {"good 203.0.113.7"}},
                      UncheckedCase{"BuiltInProtocol", "[alpha.example.test]\npassword=pw\nverify=1\n", {"1015"}},
                      UncheckedCase{"AccountWideName",
                                    "[all.dnsomatic.com]\npassword=pw\nlogin=acct\nprotocol=dnsomatic\nverify=1\n",
                                    {"good 203.0.113.7"}},
                      UncheckedCase{"CloudflareProxiedRecord",
                                    "[alpha.example.test]\npassword=tok-0123456789\nprotocol=cloudflare\n"
                                    "server=api.test:8443\nzone=023e105f4ecef8ad9ca31a8372d0c353\nverify=1\n",
                                    {CloudflareOk("[" + CloudflareRecord(true) + "]")}},
                      // The change's own reply tells that the record is proxied.
                      UncheckedCase{"CloudflareProxiedRecordChanged",
                                    "[alpha.example.test]\npassword=tok-0123456789\nprotocol=cloudflare\n"
                                    "server=api.test:8443\nzone=023e105f4ecef8ad9ca31a8372d0c353\nverify=1\n",
                                    {CloudflareOk("[" + CloudflareRecord(false, "203.0.113.6") + "]"),
                                     CloudflareOk(CloudflareRecord(true))}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PublishedCycle, ACloudflareRecordThatIsNotProxiedIsChecked) {
    StartWith("[alpha.example.test]\npassword=tok-0123456789\nprotocol=cloudflare\nserver=api.test:8443\n"
              "zone=023e105f4ecef8ad9ca31a8372d0c353\nverify=1\n");
    SetAddress("203.0.113.7");
    ServeEverywhere("203.0.113.7");
    Tick();
    Answer(CloudflareOk("[" + CloudflareRecord(false) + "]"));
    Run(3);
    EXPECT_EQ(Debug().back(), "   Published: 203.0.113.7 for \"alpha.example.test\" after 2 seconds");
}

} // namespace
} // namespace quorvik::test
