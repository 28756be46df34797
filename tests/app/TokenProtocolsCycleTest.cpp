// The providers whose token travels in the update URL, DuckDNS and FreeDNS, through the main
// window's update cycle on the fakes: what goes out, what each reply leaves in the settings and on
// the Debug page, and when the host is tried again.

#include "MainWindowFixture.h"

#include "update/UpdateServiceBase.h"

#include <gmock/gmock.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

using platform::HttpTransportResult;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

const std::string kAgentLine = std::string("User-Agent: Quorvik/") + QuorvikVersion;
// A token with a byte that the URL must encode, so that both spellings can be looked for.
constexpr const char* kToken = "t0k/en";
const Lines kTokenSpellings{"t0k/en", "t0k%2Fen", "t0k%2fen"};

const std::string kDuckHost = "home.duckdns.org";
const std::string kFreeHost = "home.mooo.com";

std::string Section(const std::string& host, const std::string& protocol, const std::string& keys) {
    return "[" + host + "]\npassword=" + kToken + "\nprotocol=" + protocol + "\n" + keys;
}
const std::string kDuck = Section(kDuckHost, "duckdns", "server=https://duck.test\n");
const std::string kFree = Section(kFreeHost, "freedns", "server=https://afraid.test\n");

// Every "{a}" in `text` as `address`.
std::string WithAddress(std::string text, const std::string& address) {
    for (std::size_t at = text.find("{a}"); at != std::string::npos; at = text.find("{a}", at)) {
        text.replace(at, 3, address);
    }
    return text;
}

class TokenProtocolsCycle : public CycleFixture {
protected:
    void StartWith(const std::string& hosts) {
        WriteSettings("[config]\nconnection=1\n" + hosts);
        Start();
    }
    void UpdateHostClicked(const std::string& host) {
        controls.lstStatusHosts.UserSelect(host);
        controls.cmdUpdate.Click();
    }
    void ExpectNoTokenOnTheDebugPage() {
        for (const std::string& line : Debug()) {
            for (const std::string& spelling : kTokenSpellings) {
                EXPECT_EQ(line.find(spelling), std::string::npos) << line;
            }
        }
    }
};

struct RequestCase {
    const char* name;
    std::string section;
    std::string address; // the machine's own name resolves to it ("" for no answer)
    std::string url;
    std::string hostLine;
    friend void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }
};

class TokenProtocolRequest : public TokenProtocolsCycle, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(TokenProtocolRequest, CarriesTheTokenInTheUrlAndNoCredentialsLine) {
    SetAddress(GetParam().address);
    StartWith(GetParam().section);
    Tick();
    ASSERT_EQ(Sent(), 1u);
    EXPECT_EQ(http.requests[0].url, GetParam().url);
    EXPECT_EQ(http.requests[0].headerLines, (Lines{GetParam().hostLine, kAgentLine, "Connection: close"}));
    EXPECT_EQ(http.requests[0].version, platform::HttpVersion::Http11);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, TokenProtocolRequest,
    ::testing::Values(
        // No server=: the provider's own, over https.
        RequestCase{"DuckDnsByDefault", Section(kDuckHost, "duckdns", ""), "192.0.2.7",
                    "https://www.duckdns.org/update?domains=home&token=t0k%2Fen&ip=192.0.2.7", "Host: www.duckdns.org"},
        RequestCase{"DuckDnsServer", Section(kDuckHost, "DuckDNS", "server=http://duck.test:8080\n"), "192.0.2.7",
                    "http://duck.test:8080/update?domains=home&token=t0k%2Fen&ip=192.0.2.7", "Host: duck.test:8080"},
        // The subname as written, whatever the case of the zone and a final dot.
        RequestCase{"DuckDnsZoneInAnyCase", Section("Home.DuckDNS.org.", "duckdns", ""), "192.0.2.7",
                    "https://www.duckdns.org/update?domains=Home&token=t0k%2Fen&ip=192.0.2.7", "Host: www.duckdns.org"},
        RequestCase{"DuckDnsSubnameAlone", Section("home", "duckdns", ""), "192.0.2.7",
                    "https://www.duckdns.org/update?domains=home&token=t0k%2Fen&ip=192.0.2.7", "Host: www.duckdns.org"},
        // No address: DuckDNS takes the request's source address.
        RequestCase{"DuckDnsWithoutAnAddress", Section(kDuckHost, "duckdns", ""), "",
                    "https://www.duckdns.org/update?domains=home&token=t0k%2Fen&ip=", "Host: www.duckdns.org"},
        RequestCase{"FreeDnsByDefault", Section(kFreeHost, "freedns", ""), "192.0.2.7",
                    "https://sync.afraid.org/u/t0k%2Fen/?ip=192.0.2.7", "Host: sync.afraid.org"},
        RequestCase{"FreeDnsServer", Section(kFreeHost, "freedns", "server=afraid.test:8443\n"), "192.0.2.7",
                    "https://afraid.test:8443/u/t0k%2Fen/?ip=192.0.2.7", "Host: afraid.test:8443"},
        RequestCase{"FreeDnsWithoutAnAddress", Section(kFreeHost, "freedns", ""), "",
                    "https://sync.afraid.org/u/t0k%2Fen/", "Host: sync.afraid.org"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReplyCase {
    const char* name;
    std::string section;
    int status;
    std::string body;     // "{a}" stands for the address sent
    std::string line;     // likewise
    std::string pointsTo; // likewise
    bool held;            // not tried again automatically until the section changes
    friend void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }
};

class TokenProtocolReply : public TokenProtocolsCycle, public ::testing::WithParamInterface<ReplyCase> {};

// Twice in a row, for two addresses: a held host is not sent the second.
TEST_P(TokenProtocolReply, EndsInItsLineAndStoresWhatItConfirms) {
    const std::string& section = GetParam().section;
    const std::string host = section.substr(1, section.find(']') - 1);
    StartWith(section);
    Lines expected;
    for (const std::string address : {"192.0.2.7", "192.0.2.8"}) {
        SetAddress(address);
        Tick();
        if (GetParam().held && address != "192.0.2.7") {
            EXPECT_EQ(Sent(), 1u) << "a held host is not sent again for a new address";
            break;
        }
        ASSERT_TRUE(http.Waiting()) << address;
        Answer(WithAddress(GetParam().body, address), GetParam().status);
        expected.push_back("Updating Host: \"" + host + "\"");
        expected.push_back(WithAddress(GetParam().line, address));
        EXPECT_EQ(Debug(), expected);
        EXPECT_EQ(Read(host, "pointsto"), WithAddress(GetParam().pointsTo, address));
        EXPECT_FALSE(window->Update.UpdateBusy);
    }
    EXPECT_EQ(!Read(host, "refused", "").empty(), GetParam().held);
    ExpectNoTokenOnTheDebugPage();
}

const std::string kLongError = "ERROR: " + std::string(300, 'x');

INSTANTIATE_TEST_SUITE_P(
    Replies, TokenProtocolReply,
    ::testing::Values(
        ReplyCase{"DuckOk", kDuck, 200, "OK", "   Host points to: {a}", "{a}", false},
        ReplyCase{"DuckOkVerbose", kDuck, 200, "OK\n{a}\n\nUPDATED", "   Host points to: {a}", "{a}", false},
        // DuckDNS does not say whether the token or the name is wrong.
        ReplyCase{"DuckKo", kDuck, 200, "KO", "   Invalid Password", "<none>", true},
        ReplyCase{"DuckKoWithBlanks", kDuck, 200, "\r\nKO\r\n", "   Invalid Password", "<none>", true},
        ReplyCase{"DuckSomethingElse", kDuck, 200, "<html>busy</html>", "   Failure: <html>busy</html>", "<none>",
                  false},
        ReplyCase{"DuckEmpty", kDuck, 200, "", "   Failure: Empty Reply", "<none>", false},
        ReplyCase{"DuckEchoesTheToken", kDuck, 200, "no such token t0k/en", "   Failure: no such token ***", "<none>",
                  false},
        // An HTTP error is the service's trouble, whatever its body says.
        ReplyCase{"DuckStatus500", kDuck, 500, "KO", "   Failure", "<none>", false},
        ReplyCase{"DuckStatus401", kDuck, 401, "", "   Failure", "<none>", false},
        ReplyCase{"FreeUpdated", kFree, 200, "Updated home.mooo.com from 192.0.2.1 to {a}", "   Host points to: {a}",
                  "{a}", false},
        ReplyCase{"FreeUpdatedHosts", kFree, 200, "Updated 1 host(s) home.mooo.com to {a} in 0.18 seconds\n",
                  "   Host points to: {a}", "{a}", false},
        ReplyCase{"FreeNoChange", kFree, 200, "No IP change detected for home.mooo.com with IP {a}, skipping update",
                  "   Host points to: {a}", "{a}", false},
        ReplyCase{"FreeUpdatedNamingNone", kFree, 200, "Updated", "   Host points to: {a}", "{a}", false},
        // A confirmation of another address confirms nothing.
        ReplyCase{"FreeUpdatedAnotherAddress", kFree, 200, "Updated home.mooo.com from {a} to 198.51.100.9",
                  "   Failure: Updated home.mooo.com from {a} to 198.51.100.9 (sent {a})", "<none>", false},
        ReplyCase{"FreeError", kFree, 200,
                  "ERROR: Unable to locate this record (changed password recently? deleted and re-created this dns "
                  "entry?)",
                  "   Failure: ERROR: Unable to locate this record (changed password recently? deleted and re-created "
                  "this dns entry?)",
                  "<none>", true},
        ReplyCase{"FreeErrorEchoesTheToken", kFree, 200, "ERROR: Invalid update URL /u/t0k%2fen/",
                  "   Failure: ERROR: Invalid update URL /u/***/", "<none>", true},
        ReplyCase{"FreeErrorLongAndUnprintable", kFree, 200, "ERROR:\x01" + kLongError.substr(7),
                  "   Failure: ERROR:?" + std::string(153, 'x') + "...", "<none>", true},
        ReplyCase{"FreeSomethingElse", kFree, 200, "<html>oops</html>", "   Failure: <html>oops</html>", "<none>",
                  false},
        ReplyCase{"FreeEmpty", kFree, 200, " \r\n", "   Failure: Empty Reply", "<none>", false},
        ReplyCase{"FreeStatus503", kFree, 503, "ERROR: busy", "   Failure", "<none>", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct PassingFailure {
    const char* name;
    std::string section;
    HttpTransportResult result;
    std::string body;
    std::string line;
    std::vector<std::chrono::minutes> waits; // the first ones of the rule's row
    friend void PrintTo(const PassingFailure& c, std::ostream* os) { *os << c.name; }
};

class TokenProtocolRetry : public TokenProtocolsCycle, public ::testing::WithParamInterface<PassingFailure> {
protected:
    void Fail() { ASSERT_TRUE(http.Reply(GetParam().result, 200, GetParam().body)); }
};

TEST_P(TokenProtocolRetry, IsTriedAgainAfterEachWaitOfItsRule) {
    SetAddress("192.0.2.7");
    StartWith(GetParam().section);
    Tick();
    Fail();
    EXPECT_EQ(Debug().back(), GetParam().line);
    for (const auto wait : GetParam().waits) {
        const std::size_t before = Sent();
        Wait(wait - 2s);
        EXPECT_EQ(Sent(), before) << "too early after a wait of " << wait.count() << " min";
        Wait(2s);
        ASSERT_EQ(Sent(), before + 1) << "not tried after a wait of " << wait.count() << " min";
        Fail();
    }
    // A new address is sent at once.
    SetAddress("192.0.2.8");
    Tick();
    EXPECT_EQ(Sent(), GetParam().waits.size() + 2);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, TokenProtocolRetry,
    ::testing::Values(
        PassingFailure{
            "DuckUnreached", kDuck, HttpTransportResult::ConnectFailed, "", "   Connection Failed", {1min, 2min}},
        PassingFailure{"DuckAnswered",
                       kDuck,
                       HttpTransportResult::Replied,
                       "maintenance",
                       "   Failure: maintenance",
                       {30min, 60min}},
        PassingFailure{"FreeUnreached", kFree, HttpTransportResult::HostNotFound, "", "   Invalid Host", {1min, 2min}},
        PassingFailure{"FreeAnswered",
                       kFree,
                       HttpTransportResult::Replied,
                       "<html>oops</html>",
                       "   Failure: <html>oops</html>",
                       {30min, 60min}}),
    [](const auto& info) { return std::string(info.param.name); });

// The service of every host is not theirs: one that cannot be used holds neither back.
TEST_F(TokenProtocolsCycle, AnUnusableServiceOfEveryHostLeavesTheProvidersOwnServerInUse) {
    SetAddress("192.0.2.7");
    StartWith("service=ftp://nowhere.test\n" + Section(kDuckHost, "duckdns", ""));
    Tick();
    ASSERT_EQ(Sent(), 1u);
    EXPECT_EQ(http.requests[0].url, "https://www.duckdns.org/update?domains=home&token=t0k%2Fen&ip=192.0.2.7");
}

TEST_F(TokenProtocolsCycle, ANameThatDuckDnsCannotHoldIsRefusedAndHeldWithoutARequest) {
    SetAddress("192.0.2.7");
    StartWith(Section("home.example.com", "duckdns", "") + Section("a.home.duckdns.org", "duckdns", ""));
    Tick();
    Tick();
    SetAddress("192.0.2.8");
    Wait(3s);
    UpdateHostClicked("home.example.com");
    EXPECT_THAT(http.requests, IsEmpty());
    const std::string line = "   Cannot Use Host: Not a name directly under duckdns.org";
    // The host list is sorted.
    EXPECT_THAT(Debug(),
                ElementsAre("Updating Host: \"a.home.duckdns.org\"", line, "Updating Host: \"home.example.com\"", line,
                            "Updating Host: \"home.example.com\"", line));
    EXPECT_EQ(Read("home.example.com", "refused", "").rfind("host ", 0), 0u);
    EXPECT_EQ(Read("a.home.duckdns.org", "refused", "").rfind("host ", 0), 0u);
}

TEST_F(TokenProtocolsCycle, ARefusedTokenIsHeldUntilANewOneIsEnteredWhichIsSentInItsPlace) {
    SetAddress("192.0.2.7");
    StartWith(kDuck + kFree);
    Tick();
    Answer("KO");
    Tick();
    Answer("ERROR: Unable to locate this record");
    SetAddress("192.0.2.8");
    Wait(31min);
    ASSERT_EQ(Sent(), 2u) << "neither the address nor the time brings them back";

    for (const std::string& host : {kDuckHost, kFreeHost}) {
        controls.lstHosts.UserSelect(host);
        dialogs.AnswerPrompt("n3w");
        dialogs.AnswerQuestion(platform::Answer::Yes);
        controls.cmdEdit.Click();
    }
    Tick();
    ASSERT_EQ(Sent(), 3u);
    EXPECT_EQ(http.requests[2].url, "https://duck.test/update?domains=home&token=n3w&ip=192.0.2.8");
    Answer("OK");
    Tick();
    ASSERT_EQ(Sent(), 4u);
    EXPECT_EQ(http.requests[3].url, "https://afraid.test/u/n3w/?ip=192.0.2.8");
    Answer("No IP change detected for home.mooo.com with IP 192.0.2.8, skipping update");
    for (const std::string& host : {kDuckHost, kFreeHost}) {
        EXPECT_EQ(Read(host, "pointsto"), "192.0.2.8") << host;
        EXPECT_EQ(Read(host, "refused"), "<none>") << host;
    }
}

TEST_F(TokenProtocolsCycle, WithoutAnAddressTheOneFreeDnsNamesIsStoredAndTheHostRests) {
    SetAddress("");
    StartWith(kFree);
    Tick();
    ASSERT_EQ(http.requests.back().url, "https://afraid.test/u/t0k%2Fen/");
    Answer("Updated home.mooo.com from 198.51.100.1 to 198.51.100.99");
    EXPECT_EQ(Debug().back(), "   Host points to: 198.51.100.99");
    EXPECT_EQ(Read(kFreeHost, "pointsto"), "198.51.100.99");
    Wait(5h);
    EXPECT_EQ(Sent(), 1u) << "sent again for the same (empty) address";
}

} // namespace
} // namespace quorvik::test
