/*
 * Tries a host's unsaved settings against scripted HTTP replies and checks the words the user
 * gets, while the settings file, the host's hold and the retry state stay as they were. The
 * fixture writes a held host, takes a snapshot of the file, then starts the window and ticks once.
 * A test hands over the dialog's keys and collects what the callback tells. Replies, cancels and
 * ticks then move the exchange on, and the snapshot is compared at the end. Since the host test
 * and the update cycle share one exchange, the later tests check their order and what a cancel
 * leaves behind.
 */
#include "MainWindowFixture.h"

#include "update/HostSetup.h"

#include <gmock/gmock.h>

#include <optional>
#include <ostream>
#include <utility>

namespace quorvik::test {
namespace {

using platform::CertificateFault;
using platform::HttpTransportResult;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using Told = std::vector<std::pair<std::string, bool>>;

constexpr const char* kHost = "myhome.example.org";
// Has a colon, which a password may hold, while the login "me:you" below stops the request before
// it is sent. The outcome test searches the told words for this text, so it must not occur in an
// expected sentence.
constexpr const char* kSecret = "s3cr:t";

// The host as it stands in the file: up to date for 192.0.2.10 and held for a refused password,
// so that the cycle leaves it alone and whatever a test changes in its state shows.
const std::string kSettings = "[config]\nconnection=1\n[myhome.example.org]\nprotocol=dyndns2\n"
                              "server=https://old.test\npassword=old\npointsto=192.0.2.10\nlasttried=192.0.2.10\n";

// The dialog's unsaved values: a dyndns2 provider of the test's own, with a new password.
const HostKeys kDynDns2{{"protocol", "dyndns2"}, {"server", "https://members.test"}, {"password", kSecret}};

class HostTest : public CycleFixture {
protected:
    // The order matters: the hold comes before the snapshot, so whatever it writes belongs to the
    // expected state, and the window starts after the snapshot, so a write by the cycle shows as a
    // difference. With further hosts the Tick already sends the first one's update, which leaves
    // the exchange busy when the test begins.
    void StartHeld(const std::string& address = "192.0.2.10", const std::string& moreHosts = "") {
        SetAddress(address);
        WriteSettings(kSettings + moreHosts);
        Hold(settingsReader, kHost, "badauth");
        before = SettingsText();
        Start();
        Tick();
    }
    // The callback may run before TestHostSetup returns: when nothing can be sent, told is already
    // filled once this call is back. It captures the fixture, and messages pile up in told until a
    // test clears it.
    void Test(const HostKeys& keys = kDynDns2) {
        window->TestHostSetup(kHost, keys,
                              [this](const std::string& words, bool finished) { told.emplace_back(words, finished); });
    }
    // The assertion sits in a helper, so when it fails it ends the helper alone and the calling
    // test runs on.
    void Reply(HttpTransportResult result, int status = 0, const std::string& body = "",
               CertificateFault fault = CertificateFault::None) {
        platform::HttpReply reply;
        reply.result = result;
        reply.status = status;
        reply.body = body;
        reply.certificateFault = fault;
        ASSERT_TRUE(http.Reply(std::move(reply)));
    }
    // The host's real state is as it was: the file to the byte, its hold, no retry wait, nothing
    // under way.
    void ExpectRealStateUnchanged() {
        EXPECT_EQ(SettingsText(), before);
        EXPECT_TRUE(IsHeld(settingsReader, kHost));
        EXPECT_FALSE(window->Exchange->Retries().Waiting(kHost));
        EXPECT_FALSE(window->Update.UpdateBusy);
    }

    std::string before;
    // Messages in the order told. The flag is false while the host test still waits for its turn
    // and true once it has ended.
    Told told;
};

// One ending of a host test. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores. PrintTo shows that name in place of the raw members.
struct OutcomeCase {
    const char* name;
    HostKeys keys;
    std::string address;                      // the machine's current one
    std::optional<platform::HttpReply> reply; // none: nothing may be sent
    std::string words;
    friend void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }
};

platform::HttpReply Replied(int status, std::string body) {
    platform::HttpReply reply;
    reply.result = HttpTransportResult::Replied;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

// An exchange that ended without an HTTP answer: status and body keep their defaults, and the
// fault tells why a certificate was refused.
platform::HttpReply Ended(HttpTransportResult result, CertificateFault fault = CertificateFault::None) {
    platform::HttpReply reply;
    reply.result = result;
    reply.certificateFault = fault;
    return reply;
}

// Shared by two cases, because a refusal comes in two forms: "badauth" in the body of a 200 reply,
// and a bare 401 with an empty body.
const std::string kPasswordWords =
    "The provider refused the password: use the update key from your account page, not the account password.";

// Copies kDynDns2 and kPasswordWords while it is initialised, so both must stay defined above it
// in this file: objects here are initialised in order of definition, and an earlier table would
// copy strings not yet built.
const OutcomeCase kOutcomes[] = {
    {"Confirmed", kDynDns2, "192.0.2.10", Replied(200, "good 192.0.2.10"),
     "The provider confirmed 192.0.2.10 for myhome.example.org."},
    {"PasswordRefused", kDynDns2, "192.0.2.10", Replied(200, "badauth"), kPasswordWords},
    {"PasswordRefusedByTheBuiltInServiceAsking",
     {{"password", kSecret}},
     "192.0.2.10",
     Replied(401, ""),
     kPasswordWords},
    {"HostNameRefused", kDynDns2, "192.0.2.10", Replied(200, "nohost"),
     "The provider refused the host name myhome.example.org (Invalid Hostname): check its spelling, and that it "
     "belongs to this account."},
    {"OtherRefusal", kDynDns2, "192.0.2.10", Replied(200, "abuse"),
     "The provider refused the update (Failure: abuse): check the settings against your account."},
    {"TryLater", kDynDns2, "192.0.2.10", Replied(200, "911"),
     "The provider could not take the update now (Failure: 911): test again later."},
    {"NotReached", kDynDns2, "192.0.2.10", Ended(HttpTransportResult::ConnectFailed),
     "The provider could not be reached: check the server name and your connection."},
    {"CertificateNotTrusted", kDynDns2, "192.0.2.10",
     Ended(HttpTransportResult::CertificateRefused, CertificateFault::OtherName),
     "The provider's certificate was refused (Certificate Not Trusted: issued for another name): check the server "
     "name; if it is right, the provider must mend its certificate."},
    {"ServerNotFound", kDynDns2, "192.0.2.10", Ended(HttpTransportResult::HostNotFound),
     "The provider's server was not found: check the server name and your connection."},
    {"ServerUnusable",
     {{"protocol", "dyndns2"}, {"server", "ftp://members.test"}, {"password", kSecret}},
     "192.0.2.10",
     std::nullopt,
     "The update could not be sent (Cannot Use Server: Not http:// or https://): check the server name."},
    {"LoginUnusable",
     {{"protocol", "dyndns2"}, {"login", "me:you"}, {"password", kSecret}},
     "192.0.2.10",
     std::nullopt,
     "The update could not be sent (Cannot Use Login: Has a colon): mend that setting, then test again."},
    {"NoPublicAddress",
     {{"protocol", "custom"}, {"server", "https://upd.test/set?name=%h&key=%p&to=%i"}, {"password", kSecret}},
     "192.168.1.20",
     std::nullopt,
     "Nothing was sent: the provider must be given a public address, and this computer's is not one. Choose "
     "\"behind a router\" in Settings, or set checkip=, to find the public address."},
    {"NoIpv6Address",
     {{"protocol", "dyndns2"}, {"ipv6", "only"}, {"password", kSecret}},
     "192.0.2.10",
     std::nullopt,
     "Nothing was sent: the host is set up for IPv6 alone, and no global IPv6 address is known. Connect over IPv6, "
     "or set checkip6= to find the address, or choose IPv4 too."},
};

class HostTestOutcome : public HostTest, public ::testing::WithParamInterface<OutcomeCase> {};

// Runs each case twice on one window, so that anything the first round left behind, such as a busy
// flag or a retry wait, would change the second.
TEST_P(HostTestOutcome, IsToldInPlainWordsAndLeavesTheHostAsItWasTwiceInARow) {
    const OutcomeCase& c = GetParam();
    StartHeld(c.address);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        told.clear();
        // Requests add up over both rounds, so the expectations count from here: one more when the
        // case has a reply, none when it is refused before sending.
        const std::size_t sent = Sent();
        Test(c.keys);
        if (c.reply) {
            ASSERT_EQ(Sent(), sent + 1);
            EXPECT_TRUE(window->Update.UpdateBusy) << "the cycle sees an update under way";
            ASSERT_TRUE(http.Reply(*c.reply));
        }
        EXPECT_EQ(Sent(), sent + (c.reply ? 1 : 0));
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].first, c.words);
        EXPECT_TRUE(told[0].second);
        EXPECT_THAT(told[0].first, Not(HasSubstr(kSecret)));
        // A request URL has a query, and in the custom case that query holds the key itself. A
        // question mark is taken as its sign, so no expected sentence may contain one.
        EXPECT_THAT(told[0].first, Not(HasSubstr("?"))) << "no request URL";
        EXPECT_THAT(Debug().back(), HasSubstr("Tested Host: \"myhome.example.org\" ("));
        EXPECT_THAT(Debug().back(), Not(HasSubstr(kSecret)));
        ExpectRealStateUnchanged();
        // The busy flag is down again here, so this tick would let the cycle send if the test had
        // released the hold.
        Tick();
        EXPECT_EQ(Sent(), sent + (c.reply ? 1 : 0)) << "the held host stays held";
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, HostTestOutcome, ::testing::ValuesIn(kOutcomes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostTest, TheRequestCarriesTheUnsavedSetupAndTheCurrentAddress) {
    StartHeld();
    Test();
    ASSERT_EQ(Sent(), 1u);
    // The file names old.test, so members.test proves that the dialog's values were used. The
    // request also leaves although the host is held.
    EXPECT_EQ(http.requests[0].url, "https://members.test/nic/update?hostname=myhome.example.org&myip=192.0.2.10");
}

// Three parties want the one exchange: beta has it, the test waits, gamma is next in the cycle.
// The requests must come out as beta, test, gamma, each after the one before has been answered.
TEST_F(HostTest, WaitsForTheUpdateUnderWayThenGoesBeforeTheCyclesNextOne) {
    StartHeld("192.0.2.10", "[beta]\n[gamma]\n");
    ASSERT_EQ(Sent(), 1u) << "beta's update is under way";
    Test();
    EXPECT_THAT(told, ElementsAre(std::pair{std::string("Waiting for the update under way to end..."), false}));
    EXPECT_EQ(Sent(), 1u);
    // Ends beta's update, but the waiting test is not sent from within this answer; it needs the
    // Tick below.
    Answer("1015");
    Tick();
    ASSERT_EQ(Sent(), 2u) << "the test goes out at the next tick, before gamma";
    EXPECT_THAT(http.requests[1].url, HasSubstr("members.test"));
    Tick();
    EXPECT_EQ(Sent(), 2u) << "no update starts while the test runs";
    Reply(HttpTransportResult::Replied, 200, "good 192.0.2.10");
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1].first, "The provider confirmed 192.0.2.10 for myhome.example.org.");
    Tick();
    ASSERT_EQ(Sent(), 3u);
    EXPECT_THAT(http.requests[2].url, HasSubstr("gamma"));
    Answer("1015");
    EXPECT_EQ(Read("gamma", "pointsto"), "192.0.2.10");
    EXPECT_EQ(Read(kHost, "pointsto"), "192.0.2.10");
    // The provider's "good" answered the unsaved setup, so the hold on the stored one stays.
    EXPECT_TRUE(IsHeld(settingsReader, kHost));
}

TEST_F(HostTest, ACancelledTestTellsNothingMoreAndTheCycleGoesOn) {
    StartHeld();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        told.clear();
        Test();
        ASSERT_TRUE(http.Waiting());
        // The transport's count runs on over both rounds, so each cancel is measured as one more
        // than before.
        const int cancels = http.cancels;
        window->CancelHostTest();
        EXPECT_EQ(http.cancels, cancels + 1);
        EXPECT_FALSE(http.Waiting());
        EXPECT_TRUE(told.empty());
        ExpectRealStateUnchanged();
    }
    // The cycle's next update goes out and is heard by the cycle.
    controls.lstStatusHosts.UserSelect(kHost);
    controls.cmdUpdate.Click();
    ASSERT_TRUE(http.Waiting());
    Reply(HttpTransportResult::Replied, 200, "good 192.0.2.10");
    // An empty list shows that the cancelled test's callback is no longer attached: this reply
    // belongs to the button's update, which also ends with the busy flag down.
    EXPECT_TRUE(told.empty());
    EXPECT_FALSE(window->Update.UpdateBusy);
}

// Here the cancel comes before the test has a request of its own. Beta's request must survive it,
// as the Answer below still needs it, and the single request counted at the end is beta's.
TEST_F(HostTest, ACancelledWaitingTestIsNeverSent) {
    StartHeld("192.0.2.10", "[beta]\n");
    Test();
    window->CancelHostTest();
    Answer("1015");
    Tick();
    EXPECT_EQ(Sent(), 1u);
    EXPECT_THAT(told, ElementsAre(std::pair{std::string("Waiting for the update under way to end..."), false}));
}

TEST_F(HostTest, WithoutACurrentAddressNothingIsSent) {
    WriteSettings("[config]\nconnection=0\n[myhome.example.org]\n");
    Start();
    Tick(); // dial-up, and no link: no address
    // Ends at once with the finished flag true: a missing address is reported, not waited for.
    Test();
    EXPECT_EQ(Sent(), 0u);
    EXPECT_THAT(told,
                ElementsAre(std::pair{
                    std::string("No current address is known yet: connect to the Internet, then test again."), true}));
}

} // namespace
} // namespace quorvik::test
