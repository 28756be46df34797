#include "MainWindowFixture.h"

#include "update/UpdateServiceBase.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <ostream>

namespace quorvik::test {
namespace {

using platform::HttpTransportResult;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

// Built from QuorvikVersion, so the expected header follows the program's version without an edit
// here.
const std::string kAgentLine = std::string("User-Agent: Quorvik/") + QuorvikVersion;

// A dyndns2 host on cable/DSL, whose machine name resolves to what SetAddress said.
class DynDns2Cycle : public CycleFixture {
protected:
    static constexpr const char* kAlpha = "[alpha]\npassword=pw\nprotocol=dyndns2\nserver=https://members.test:8245\n";

    void StartWith(const std::string& hosts, const std::string& config = "") {
        WriteSettings("[config]\nconnection=1\n" + config + hosts);
        Start();
    }
    void UpdateHostClicked() {
        controls.lstStatusHosts.UserSelect("alpha");
        controls.cmdUpdate.Click();
    }
};

struct RequestCase {
    const char* name;
    std::string keys;    // of alpha's section, beside its password "s3cr:t"
    std::string address; // the machine's own name resolves to it ("" for no answer)
    std::string url;
    Lines headerLines;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in its
    // messages instead of the bytes of the struct.
    friend void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }
};

class DynDns2Request : public DynDns2Cycle, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(DynDns2Request, CarriesTheHostAddressAndCredentialsInTheirPlaces) {
    SetAddress(GetParam().address);
    // The password has a colon in it on purpose: Basic credentials are split at the first colon,
    // so a later one belongs to the password and has to get through.
    StartWith("[alpha]\npassword=s3cr:t\nprotocol=dyndns2\n" + GetParam().keys);
    Tick();
    ASSERT_EQ(Sent(), 1u);
    const platform::HttpRequest& request = http.requests[0];
    EXPECT_EQ(request.url, GetParam().url);
    // Compares the whole list, so an extra header line or another order fails too.
    EXPECT_EQ(request.headerLines, GetParam().headerLines);
    EXPECT_EQ(request.version, platform::HttpVersion::Http11);
    EXPECT_EQ(request.url.find("s3cr"), std::string::npos) << "the password never goes into the address";
    Answer("good " + GetParam().address);
    // Searched after the reply, so the lines written for the request and those written for its
    // answer are both covered.
    for (const std::string& line : Debug()) {
        EXPECT_EQ(line.find("s3cr"), std::string::npos) << line;
        EXPECT_EQ(line.find("YWxwaGE6czNjcjp0"), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, DynDns2Request,
    ::testing::Values(
        RequestCase{
            "PortAndAddress",
            "server=http://members.test:8245\n",
            "192.0.2.7",
            "http://members.test:8245/nic/update?hostname=alpha&myip=192.0.2.7",
            {"Host: members.test:8245", "Authorization: Basic YWxwaGE6czNjcjp0", kAgentLine, "Connection: close"}},
        // No scheme: https, whose own port the Host line leaves out. The login replaces the host name.
        RequestCase{"LoginOverHttps",
                    "server=members.test\nlogin=acct\n",
                    "192.0.2.7",
                    "https://members.test/nic/update?hostname=alpha&myip=192.0.2.7",
                    {"Host: members.test", "Authorization: Basic YWNjdDpzM2NyOnQ=", kAgentLine, "Connection: close"}},
        // No address: the service takes the request's source address.
        RequestCase{"WithoutAnAddress",
                    "server=https://members.test:443/\n",
                    "",
                    "https://members.test:443/nic/update?hostname=alpha",
                    {"Host: members.test", "Authorization: Basic YWxwaGE6czNjcjp0", kAgentLine, "Connection: close"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReplyCase {
    const char* name;
    int status;
    std::string body;
    std::string line;
    std::string pointsTo;
    bool held; // not tried again automatically until the section changes
    friend void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }
};

class DynDns2Reply : public DynDns2Cycle, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(DynDns2Reply, EndsInItsLineAndStoresWhatItConfirms) {
    SetAddress("192.0.2.7");
    StartWith(kAlpha);
    Tick();
    Answer(GetParam().body, GetParam().status);
    EXPECT_THAT(Debug(), ElementsAre("Updating Host: \"alpha\"", GetParam().line));
    EXPECT_EQ(Read("alpha", "pointsto"), GetParam().pointsTo);
    EXPECT_EQ(!Read("alpha", "refused", "").empty(), GetParam().held);
    EXPECT_FALSE(window->Update.UpdateBusy);

    // After an address change only a held host stays where it is.
    SetAddress("192.0.2.8");
    Tick();
    EXPECT_EQ(Sent(), GetParam().held ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, DynDns2Reply,
    ::testing::Values(
        ReplyCase{"Good", 200, "good 192.0.2.7\n", "   Host points to: 192.0.2.7", "192.0.2.7", false},
        ReplyCase{"NoChange", 200, "nochg 192.0.2.7", "   Host points to: 192.0.2.7", "192.0.2.7", false},
        // A reply that names no address confirms the one sent.
        ReplyCase{"GoodAlone", 200, "good\r\n", "   Host points to: 192.0.2.7", "192.0.2.7", false},
        ReplyCase{"GoodAddressOnAnotherLine", 200, "good\n198.51.100.99", "   Host points to: 192.0.2.7", "192.0.2.7",
                  false},
        ReplyCase{"GoodAsIpv6", 200, "good ::FFFF:192.0.2.7", "   Host points to: 192.0.2.7", "192.0.2.7", false},
        // A confirmation of another address, or of something that is no address, confirms nothing.
        ReplyCase{"GoodAnotherAddress", 200, "good 198.51.100.99", "   Failure: good 198.51.100.99 (sent 192.0.2.7)",
                  "<none>", false},
        ReplyCase{"NoChangeAnotherAddress", 200, "nochg 192.0.2.70\n", "   Failure: nochg 192.0.2.70 (sent 192.0.2.7)",
                  "<none>", false},
        ReplyCase{"GoodLeadingZero", 200, "good 192.0.2.07", "   Failure: good 192.0.2.07 (sent 192.0.2.7)", "<none>",
                  false},
        ReplyCase{"GoodNotAnAddress", 200, "good \x01today", "   Failure: good ?today (sent 192.0.2.7)", "<none>",
                  false},
        ReplyCase{"BadAuth", 200, "badauth", "   Invalid Password", "<none>", true},
        ReplyCase{"Status401", 401, "", "   Invalid Password", "<none>", true},
        ReplyCase{"NoHost", 200, "nohost", "   Invalid Hostname", "<none>", true},
        ReplyCase{"NotFqdn", 200, "notfqdn\r\n", "   Invalid Hostname", "<none>", true},
        ReplyCase{"NotDonator", 200, "!donator", "   Failure: !donator", "<none>", true},
        ReplyCase{"NumHost", 200, "numhost", "   Failure: numhost", "<none>", true},
        ReplyCase{"Abuse", 200, "abuse", "   Failure: abuse", "<none>", true},
        ReplyCase{"BadAgent", 200, "badagent", "   Failure: badagent", "<none>", true},
        ReplyCase{"DnsError", 200, "dnserr", "   Failure: dnserr", "<none>", false},
        ReplyCase{"ServerTrouble", 200, "911", "   Failure: 911", "<none>", false},
        ReplyCase{"SomethingElse", 200, "<html>oops</html>", "   Failure: <html>oops</html>", "<none>", false},
        ReplyCase{"Empty", 200, "", "   Failure: Empty Reply", "<none>", false},
        // The name is another account's, or not active: sending it again changes nothing.
        ReplyCase{"NotYours", 200, "!yours", "   Invalid Hostname", "<none>", true},
        ReplyCase{"NotActive", 200, "!active\n", "   Invalid Hostname", "<none>", true},
        ReplyCase{"BadSystem", 200, "badsys", "   Failure: badsys", "<none>", true},
        ReplyCase{"Status500", 500, "good", "   Failure: HTTP 500", "<none>", false},
        ReplyCase{"Status403", 403, "", "   Failure: HTTP 403", "<none>", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct PassingFailure {
    const char* name;
    HttpTransportResult result;
    int status;
    std::string body;
    std::string line;
    std::vector<std::chrono::minutes> waits; // the first ones of the rule's row
    friend void PrintTo(const PassingFailure& c, std::ostream* os) { *os << c.name; }
};

class DynDns2Retry : public DynDns2Cycle, public ::testing::WithParamInterface<PassingFailure> {
protected:
    void Fail() { ASSERT_TRUE(http.Reply(GetParam().result, GetParam().status, GetParam().body)); }
};

TEST_P(DynDns2Retry, IsTriedAgainAfterEachWaitOfItsRule) {
    // The whole row of waits is the retries' own test; each tick here costs.
    SetAddress("192.0.2.7");
    StartWith(kAlpha);
    Tick();
    Fail();
    EXPECT_THAT(Debug(), ElementsAre("Updating Host: \"alpha\"", GetParam().line));
    for (const auto wait : GetParam().waits) {
        const std::size_t before = Sent();
        Wait(wait - 2s);
        EXPECT_EQ(Sent(), before) << "too early after a wait of " << wait.count() << " min";
        Wait(2s);
        ASSERT_EQ(Sent(), before + 1) << "not tried after a wait of " << wait.count() << " min";
        Fail();
    }
    EXPECT_EQ(Read("alpha", "pointsto"), "<none>");
    EXPECT_EQ(Read("alpha", "refused", ""), "");
}

TEST_P(DynDns2Retry, IsTriedAtOnceWhenTheAddressChanges) {
    SetAddress("192.0.2.7");
    StartWith(kAlpha);
    Tick();
    Fail();
    Wait(30s);
    SetAddress("192.0.2.8");
    Tick();
    ASSERT_EQ(Sent(), 2u);
    EXPECT_NE(http.requests[1].url.find("myip=192.0.2.8"), std::string::npos);
    // The row for the new address starts again at its first wait.
    Fail();
    Wait(GetParam().waits[0]);
    EXPECT_EQ(Sent(), 3u);
}

const std::vector<std::chrono::minutes> kUnreachedWaits{1min, 2min, 4min};
const std::vector<std::chrono::minutes> kAnsweredWaits{30min, 60min};

INSTANTIATE_TEST_SUITE_P(
    Failures, DynDns2Retry,
    ::testing::Values(
        // The service could not be reached: an outage is often over in minutes.
        PassingFailure{"ConnectionFailed", HttpTransportResult::ConnectFailed, 0, "", "   Connection Failed",
                       kUnreachedWaits},
        PassingFailure{"ConnectTimedOut", HttpTransportResult::ConnectTimedOut, 0, "", "   Connection Failed",
                       kUnreachedWaits},
        PassingFailure{"HostNotFound", HttpTransportResult::HostNotFound, 0, "", "   Invalid Host", kUnreachedWaits},
        PassingFailure{"LookupTimedOut", HttpTransportResult::LookupTimedOut, 0, "", "   Invalid Host",
                       kUnreachedWaits},
        PassingFailure{"TimedOutOrReset", HttpTransportResult::Failed, 0, "", "   Failure", kUnreachedWaits},
        // A status came, then the reply broke off: no HTTP error to name.
        PassingFailure{"CutShortAfterItsStatus", HttpTransportResult::Failed, 200, "goo", "   Failure",
                       kUnreachedWaits},
        // The service answered: it is not pressed.
        PassingFailure{"ServerTrouble", HttpTransportResult::Replied, 200, "911", "   Failure: 911", kAnsweredWaits},
        PassingFailure{"DnsError", HttpTransportResult::Replied, 200, "dnserr", "   Failure: dnserr", kAnsweredWaits},
        PassingFailure{"AnotherAddress", HttpTransportResult::Replied, 200, "good 192.0.2.9",
                       "   Failure: good 192.0.2.9 (sent 192.0.2.7)", kAnsweredWaits},
        PassingFailure{"Status500", HttpTransportResult::Replied, 500, "", "   Failure: HTTP 500", kAnsweredWaits},
        PassingFailure{"Status503", HttpTransportResult::Replied, 503, "", "   Failure: HTTP 503", kAnsweredWaits},
        // A refused certificate stays refused until the provider mends it.
        PassingFailure{"CertificateRefused", HttpTransportResult::CertificateRefused, 0, "",
                       "   Certificate Not Trusted: refused by this computer's checks", kAnsweredWaits}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DynDns2Cycle, AThreeMinuteOutageLeavesTheHostStaleForMinutesNotHalfAnHour) {
    SetAddress("192.0.2.7");
    StartWith(kAlpha);
    Tick();
    const auto outageEnds = timers.Now() + 3min;
    while (timers.Now() < outageEnds + 30min && http.Waiting() && timers.Now() < outageEnds) {
        ASSERT_TRUE(http.Reply(HttpTransportResult::ConnectFailed));
        while (!http.Waiting() && timers.Now() < outageEnds + 30min) {
            Tick();
        }
    }
    ASSERT_TRUE(http.Waiting()) << "not tried again within half an hour";
    EXPECT_LE(timers.Now(), outageEnds + 1s) << "tried at 0, 1 and 3 minutes";
    Answer("good 192.0.2.7");
    EXPECT_EQ(Read("alpha", "pointsto"), "192.0.2.7");
}

struct AskedWait {
    const char* name;
    int status;
    std::vector<std::string> headerLines;      // Retry-After and Date, as "name: value"
    std::array<std::chrono::seconds, 2> waits; // after the first failure and after the second
    Lines lines;                               // after each "Updating Host:"
    friend void PrintTo(const AskedWait& c, std::ostream* os) { *os << c.name; }
};

class DynDns2RetryAfter : public DynDns2Cycle, public ::testing::WithParamInterface<AskedWait> {
protected:
    void Fail() {
        platform::HttpReply reply;
        reply.result = HttpTransportResult::Replied;
        reply.status = GetParam().status;
        for (const std::string& line : GetParam().headerLines) {
            const std::string value = line.substr(line.find(": ") + 2);
            (line.starts_with("Date") ? reply.date : reply.retryAfter) = value;
        }
        ASSERT_TRUE(http.Reply(std::move(reply)));
    }
};

TEST_P(DynDns2RetryAfter, WaitsAsLongAsTheServiceAsksWithinBounds) {
    SetAddress("192.0.2.7");
    StartWith(kAlpha);
    Tick();
    for (int round = 0; round < 2; ++round) {
        Fail();
        const std::size_t before = Sent();
        Wait(GetParam().waits[round] - 1s);
        EXPECT_EQ(Sent(), before) << "too early in round " << round;
        Wait(1s);
        ASSERT_EQ(Sent(), before + 1) << "not tried after the wait in round " << round;
    }
    Lines expected{"Updating Host: \"alpha\""};
    for (int round = 0; round < 2; ++round) {
        expected.insert(expected.end(), GetParam().lines.begin(), GetParam().lines.end());
        expected.push_back("Updating Host: \"alpha\"");
    }
    EXPECT_EQ(Debug(), expected);
}

const std::string kDate = "Date: Sun, 06 Nov 1994 08:49:37 GMT";

INSTANTIATE_TEST_SUITE_P(
    Waits, DynDns2RetryAfter,
    ::testing::Values(AskedWait{"Seconds",
                                503,
                                {"Retry-After: 120"},
                                {2min, 2min},
                                {"   Failure: HTTP 503", "   Service Asked To Wait: next try in 2 minutes"}},
                      AskedWait{"TooManyRequests",
                                429,
                                {"Retry-After: 90"},
                                {90s, 90s},
                                {"   Failure: HTTP 429", "   Service Asked To Wait: next try in 90 seconds"}},
                      AskedWait{"TooShort",
                                503,
                                {"Retry-After: 5"},
                                {1min, 1min},
                                {"   Failure: HTTP 503", "   Service Asked To Wait: next try in 1 minute"}},
                      AskedWait{"TooLong",
                                429,
                                {"Retry-After: 86400"},
                                {4h, 4h},
                                {"   Failure: HTTP 429", "   Service Asked To Wait: next try in 4 hours"}},
                      // Against the reply's own date, whatever this machine's clock says.
                      AskedWait{"DateAgainstTheReplysDate",
                                503,
                                {"Retry-After: Sun, 06 Nov 1994 09:19:37 GMT", kDate},
                                {30min, 30min},
                                {"   Failure: HTTP 503", "   Service Asked To Wait: next try in 30 minutes"}},
                      AskedWait{"DatePast",
                                503,
                                {"Retry-After: Sun, 06 Nov 1994 08:00:00 GMT", kDate},
                                {1min, 1min},
                                {"   Failure: HTTP 503", "   Service Asked To Wait: next try in 1 minute"}},
                      // Not asked: the rule for an answer.
                      AskedWait{"Unreadable", 503, {"Retry-After: soon"}, {30min, 60min}, {"   Failure: HTTP 503"}},
                      AskedWait{"OtherStatus", 500, {"Retry-After: 120"}, {30min, 60min}, {"   Failure: HTTP 500"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DynDns2Cycle, ARetryAfterDateWithoutADateLineCountsFromTheSystemsClock) {
    SetAddress("192.0.2.7");
    StartWith(kAlpha);
    Tick();
    // 2023-11-14 22:13:20 UTC when virtual time began; the reply asks for 22:23:20 plus the ticks so far.
    const auto asked = timers.SinceEpoch() + 10min;
    const std::time_t until = static_cast<std::time_t>(asked.count());
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", std::gmtime(&until));
    platform::HttpReply reply;
    reply.result = HttpTransportResult::Replied;
    reply.status = 503;
    reply.retryAfter = text;
    ASSERT_TRUE(http.Reply(std::move(reply)));
    EXPECT_EQ(Debug().back(), "   Service Asked To Wait: next try in 10 minutes");
    Wait(10min - 1s);
    EXPECT_EQ(Sent(), 1u);
    Wait(1s);
    EXPECT_EQ(Sent(), 2u);
}

TEST_F(DynDns2Cycle, TheAddressSentIsTheOneConfirmedThoughTheAddressChangedMeanwhile) {
    SetAddress("192.0.2.7");
    StartWith(kAlpha);
    Tick();
    SetAddress("192.0.2.8");
    Tick(); // shows the new address while the request is under way
    Answer("good");
    EXPECT_EQ(Debug().back(), "   Host points to: 192.0.2.7");
    EXPECT_EQ(Read("alpha", "pointsto"), "192.0.2.7");
    Tick();
    ASSERT_EQ(Sent(), 2u) << "the new address goes out at once";
    EXPECT_NE(http.requests[1].url.find("myip=192.0.2.8"), std::string::npos);
    Answer("good 192.0.2.8");
    EXPECT_EQ(Read("alpha", "pointsto"), "192.0.2.8");
}

TEST_F(DynDns2Cycle, WithoutAnAddressTheOneNamedIsStoredAndTheHostRestsUntilTheAddressChanges) {
    SetAddress("");
    StartWith(kAlpha);
    for (const std::string named : {"198.51.100.99", "198.51.100.98"}) {
        Tick();
        ASSERT_EQ(http.requests.back().url.find("myip"), std::string::npos);
        Answer("good " + named);
        EXPECT_EQ(Debug().back(), "   Host points to: " + named);
        EXPECT_EQ(Read("alpha", "pointsto"), named);
        const std::size_t sent = Sent();
        Wait(5h);
        EXPECT_EQ(Sent(), sent) << "sent again for the same (empty) address";
        // Another address, then none again: each is sent once.
        SetAddress("192.0.2.7");
        Tick();
        ASSERT_EQ(Sent(), sent + 1);
        Answer("good 192.0.2.7");
        SetAddress("");
    }
}
TEST_F(DynDns2Cycle, ARefusedHostWaitsForItsSectionToChangeButUpdateHostTriesItAtOnce) {
    SetAddress("192.0.2.7");
    StartWith(kAlpha);
    Tick();
    Answer("badauth");
    SetAddress("192.0.2.8");
    Wait(31min);
    EXPECT_EQ(Sent(), 1u) << "neither the address nor the time brings it back";

    UpdateHostClicked();
    ASSERT_EQ(Sent(), 2u);
    Answer("badauth");

    // The hold outlasts the run.
    window.reset();
    Start();
    Wait(3s);
    EXPECT_EQ(Sent(), 2u);

    EditPassword("new");
    Tick();
    ASSERT_EQ(Sent(), 3u);
    EXPECT_EQ(http.requests[2].headerLines[1], "Authorization: Basic YWxwaGE6bmV3");
    Answer("good 192.0.2.8");
    EXPECT_EQ(Read("alpha", "pointsto"), "192.0.2.8");
    EXPECT_EQ(Read("alpha", "refused"), "<none>") << "the hold is over, and its key with it";
}

TEST_F(DynDns2Cycle, ARefusalThatCannotBeHeldStillWaitsBeforeTheNextTry) {
    SetAddress("192.0.2.7");
    StartWith(kAlpha);
    Tick();
    files.refuseWrites = true;
    Answer("badauth");
    EXPECT_THAT(Debug(), ElementsAre("Updating Host: \"alpha\"", "   Invalid Password",
                                     "   Cannot Save Settings: Read-only file system"));
    files.refuseWrites = false;
    Wait(29min);
    EXPECT_EQ(Sent(), 1u) << "a provider that refused is not pressed once a second";
}

TEST_F(DynDns2Cycle, ALiftedHoldTakesItsLineWithIt) {
    StartWith(kAlpha);
    // Twice: the second hold is written into a section that the first one's removal changed.
    for (const auto& [address, password] : {std::pair{"192.0.2.7", "second"}, std::pair{"192.0.2.8", "third"}}) {
        SetAddress(address);
        Tick();
        Answer("badauth");
        ASSERT_THAT(Read("alpha", "refused"), ::testing::StartsWith("badauth ")) << address;
        EditPassword(password);
        Tick();
        Answer(std::string("good ") + address);
        ASSERT_EQ(Read("alpha", "pointsto"), address);
        EXPECT_EQ(Read("alpha", "refused"), "<none>") << address;
        EXPECT_THAT(SettingsText(), ::testing::Not(::testing::HasSubstr("refused"))) << address;
    }
}

TEST_F(DynDns2Cycle, AnEmptyRefusedLineWrittenByHandStays) {
    SetAddress("192.0.2.7");
    StartWith(std::string(kAlpha) + "refused=\n");
    for (const char* address : {"192.0.2.7", "192.0.2.8"}) {
        SetAddress(address);
        Tick();
        Answer(std::string("good ") + address);
        ASSERT_EQ(Read("alpha", "pointsto"), address);
        EXPECT_EQ(Read("alpha", "refused"), "") << address;
    }
}

TEST_F(DynDns2Cycle, AHoldEndsWhenTheFileIsEditedByHand) {
    SetAddress("192.0.2.7");
    StartWith(kAlpha);
    Tick();
    Answer("nohost");
    Wait(2s);
    ASSERT_EQ(Sent(), 1u);
    settingsReader.WriteString("alpha", "login", "other");
    Tick();
    EXPECT_EQ(Sent(), 2u);
}

TEST_F(DynDns2Cycle, AnHttpsServersRedirectToPlainHttpConfirmsNothing) {
    StartWith("[alpha]\npassword=pw\nprotocol=dyndns2\nserver=https://members.test\n");
    for (const std::string address : {"192.0.2.7", "192.0.2.8"}) {
        SetAddress(address);
        Tick();
        platform::HttpReply redirect;
        redirect.result = HttpTransportResult::Replied;
        redirect.status = 302;
        redirect.hasLocation = true;
        redirect.location = "http://members.test/nic/update?hostname=alpha&myip=" + address;
        const std::size_t before = Sent();
        ASSERT_TRUE(http.Reply(redirect));
        EXPECT_EQ(Sent(), before) << "the plain-http address is never asked, so its \"good\" cannot come";
    }
    EXPECT_THAT(Debug(), ElementsAre("Updating Host: \"alpha\"", "   Failure: Redirect to plain http refused",
                                     "Updating Host: \"alpha\"", "   Failure: Redirect to plain http refused"));
    EXPECT_EQ(Read("alpha", "pointsto"), "<none>");
    EXPECT_EQ(Read("alpha", "refused", ""), "") << "a provider's setting that may change is no reason to hold";
    EXPECT_FALSE(window->Update.UpdateBusy);
}

struct ServerProblem {
    const char* name;
    std::string server;
    std::string line;
    friend void PrintTo(const ServerProblem& c, std::ostream* os) { *os << c.name; }
};

class DynDns2BadServer : public DynDns2Cycle, public ::testing::WithParamInterface<ServerProblem> {};

TEST_P(DynDns2BadServer, SaysWhyAndHoldsTheHostUntilTheLineChanges) {
    SetAddress("192.0.2.7");
    StartWith("[alpha]\npassword=pw\nprotocol=dyndns2\nserver=" + GetParam().server + "\n");
    Tick();
    SetAddress("192.0.2.8");
    Tick();
    UpdateHostClicked();
    EXPECT_THAT(http.requests, IsEmpty());
    EXPECT_THAT(Debug(),
                ElementsAre("Updating Host: \"alpha\"", GetParam().line, "Updating Host: \"alpha\"", GetParam().line));
    EXPECT_EQ(Read("alpha", "refused", "").rfind("server ", 0), 0u);

    settingsReader.WriteString("alpha", "server", "https://members.test");
    Tick();
    EXPECT_EQ(Sent(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DynDns2BadServer,
    ::testing::Values(
        ServerProblem{"CommentAfterTheValue", "dynupdate.example.net          ; https:// when no scheme is given",
                      "   Cannot Use Server: Looks like a comment after the value (comments go on lines of their own)"},
        ServerProblem{"CommentAfterATab", "https://members.test\t;x",
                      "   Cannot Use Server: Looks like a comment after the value (comments go on lines of their own)"},
        ServerProblem{"Blanks", "members.test extra", "   Cannot Use Server: Has blanks"},
        ServerProblem{"NoIpv6Literal", "http://[.]:21080", "   Cannot Use Server: Not a host name and port"},
        ServerProblem{"EmptyLabel", "http://members..test", "   Cannot Use Server: Not a host name and port"},
        ServerProblem{"NumbersThatAreNoQuad", "http://1.2.3:21080", "   Cannot Use Server: Not a host name and port"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DynDns2Cycle, ALoginWithAColonIsRefusedAndTheHostHeldUntilTheLoginChanges) {
    SetAddress("192.0.2.7");
    StartWith("[alpha]\npassword=pw\nprotocol=dyndns2\nserver=https://members.test\nlogin=me:you\n"
              "[b:c]\npassword=pw\nprotocol=dyndns2\nserver=https://members.test\n");
    Tick();
    Tick();
    SetAddress("192.0.2.8");
    Wait(3s);
    UpdateHostClicked();
    EXPECT_THAT(http.requests, IsEmpty());
    EXPECT_THAT(Debug(),
                ElementsAre("Updating Host: \"alpha\"", "   Cannot Use Login: Has a colon", "Updating Host: \"b:c\"",
                            "   Cannot Use Login: Has a colon (the host name stands for it)",
                            "Updating Host: \"alpha\"", "   Cannot Use Login: Has a colon"));
    EXPECT_EQ(Read("alpha", "refused", "").rfind("login ", 0), 0u);
    EXPECT_EQ(Read("b:c", "refused", "").rfind("login ", 0), 0u);

    settingsReader.WriteString("alpha", "login", "me");
    Tick();
    ASSERT_EQ(Sent(), 1u);
    EXPECT_EQ(http.requests[0].headerLines[1], "Authorization: Basic bWU6cHc=");
}

// A comment after a value is part of it; only a password typed into the prompt cannot hold one.
TEST_F(DynDns2Cycle, ALoginOrPasswordThatHoldsACommentIsSentAsItStandsWithOneWarningEach) {
    const Lines warnings{
        "   Warning: The login holds \" ;\", sent as it stands (a comment after a value is part of it)",
        "   Warning: The password holds \" ;\", sent as it stands (a comment after a value is part of "
        "it)"};
    SetAddress("192.0.2.7");
    StartWith("[alpha]\npassword=pw ; protected\nprotocol=dyndns2\nserver=https://members.test\n"
              "login=acct      ; the account name\n");
    Tick();
    Answer("good 192.0.2.7");
    SetAddress("192.0.2.8");
    Tick();
    Answer("good 192.0.2.8");
    ASSERT_EQ(Sent(), 2u);
    // "acct      ; the account name:pw ; protected"
    for (const auto& request : http.requests) {
        EXPECT_EQ(request.headerLines[1],
                  "Authorization: Basic YWNjdCAgICAgIDsgdGhlIGFjY291bnQgbmFtZTpwdyA7IHByb3RlY3RlZA==");
    }
    EXPECT_THAT(Debug(),
                ElementsAre("Updating Host: \"alpha\"", warnings[0], warnings[1], "   Host points to: 192.0.2.7",
                            "Updating Host: \"alpha\"", "   Host points to: 192.0.2.8"));

    EditPassword("typed ;on purpose");
    UpdateHostClicked();
    Answer("good 192.0.2.8");
    EXPECT_EQ(Sent(), 3u);
    EXPECT_EQ(std::count(Debug().begin(), Debug().end(), warnings[1]), 1) << "a protected password is no comment";
}

TEST_F(DynDns2Cycle, CredentialsSentOverPlainHttpSaySoOnceForEachHost) {
    const std::string warning = "   Warning: Login and password sent without encryption (the server is http://)";
    SetAddress("192.0.2.7");
    StartWith("[alpha]\npassword=pw\nprotocol=dyndns2\nserver=http://members.test:8245\n"
              "[beta]\npassword=pw\nprotocol=dyndns2\n"
              "[gamma]\npassword=pw\nprotocol=dyndns2\nserver=members.test\n",
              "service=HTTP://elsewhere.test\n");
    for (const std::string address : {"192.0.2.7", "192.0.2.8"}) {
        SetAddress(address);
        for (int host = 0; host < 3; ++host) {
            Tick();
            Answer("good " + address);
        }
    }
    ASSERT_EQ(Sent(), 6u);
    EXPECT_THAT(Debug(),
                ElementsAre("Updating Host: \"alpha\"", warning, "   Host points to: 192.0.2.7",
                            "Updating Host: \"beta\"", warning, "   Host points to: 192.0.2.7",
                            "Updating Host: \"gamma\"", "   Host points to: 192.0.2.7", "Updating Host: \"alpha\"",
                            "   Host points to: 192.0.2.8", "Updating Host: \"beta\"", "   Host points to: 192.0.2.8",
                            "Updating Host: \"gamma\"", "   Host points to: 192.0.2.8"));
}

TEST_F(DynDns2Cycle, TheBuiltInProtocolStillWaitsForTheAddressToChange) {
    SetAddress("192.0.2.7");
    StartWith("[beta]\npassword=pw\n");
    Tick();
    ASSERT_TRUE(http.Reply(HttpTransportResult::ConnectFailed));
    Wait(31min);
    EXPECT_EQ(Sent(), 1u);
}

TEST_F(DynDns2Cycle, TheServiceKeySendsTheBuiltInRequestElsewhereUnchanged) {
    SetAddress("192.0.2.7");
    StartWith("[beta]\npassword=pw\n", "service=http://elsewhere.test:9000\n");
    Tick();
    ASSERT_EQ(Sent(), 1u);
    EXPECT_EQ(http.requests[0].url,
              "http://elsewhere.test:9000/cgi-bin/cgi_updateip.exe?username=beta&password=pw&IPAddress=192.0.2.7");
    EXPECT_EQ(http.requests[0].headerLines,
              (Lines{"Host: elsewhere.test", "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff",
                     "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript",
                     "Content-type: application/x-www-form-urlencoded"}));
    EXPECT_EQ(http.requests[0].version, platform::HttpVersion::Http10);
}

struct BadService {
    const char* name;
    std::string value;
    std::string line;
    friend void PrintTo(const BadService& c, std::ostream* os) { *os << c.name; }
};

class DynDns2BadService : public DynDns2Cycle, public ::testing::WithParamInterface<BadService> {};

TEST_P(DynDns2BadService, SendsNothingSaysWhyOnceAndReadsTheNextChange) {
    SetAddress("192.0.2.7");
    StartWith("[beta]\npassword=pw\n", "service=" + GetParam().value + "\n");
    Wait(3s);
    EXPECT_THAT(http.requests, IsEmpty());
    EXPECT_THAT(Debug(), ElementsAre(GetParam().line));

    settingsReader.WriteString("config", "service", "https://fixed.test");
    Tick();
    ASSERT_EQ(Sent(), 1u);
    EXPECT_EQ(http.requests[0].url.rfind("https://fixed.test/cgi-bin/", 0), 0u);
}

// Each value breaks one rule. A query straight after the host is reported as a path, 99999 is
// above the highest port, 65535, and a user name with password fails as part of the host name and
// port.
INSTANTIATE_TEST_SUITE_P(
    Values, DynDns2BadService,
    ::testing::Values(
        BadService{"NoScheme", "update.example.net", "Cannot Use Service: No scheme (http:// or https://)"},
        BadService{"OtherScheme", "ftp://update.example.net", "Cannot Use Service: Not http:// or https://"},
        BadService{"Path", "http://update.example.net/cgi-bin", "Cannot Use Service: Has a path"},
        BadService{"Query", "http://update.example.net?x=1", "Cannot Use Service: Has a path"},
        BadService{"Blanks", "http://update example.net", "Cannot Use Service: Has blanks"},
        BadService{"Port", "http://update.example.net:99999", "Cannot Use Service: Not a host name and port"},
        BadService{"Credentials", "http://me:pw@update.example.net", "Cannot Use Service: Not a host name and port"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DynDns2Cycle, AHostWithItsOwnServerIgnoresABadServiceKey) {
    SetAddress("192.0.2.7");
    StartWith(kAlpha, "service=nonsense\n");
    Tick();
    EXPECT_EQ(Sent(), 1u);
}

} // namespace
} // namespace quorvik::test
