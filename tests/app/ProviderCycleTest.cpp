/*
 * Follows one host's update from its section in the settings to the provider's reply, for URLs of
 * the user's own (protocol=custom) and for the built-in presets. StartWith writes the file, starts
 * the window and runs the first tick, so a usable host has its request out when the test goes on;
 * Answer then replies to it. The outcome is read from three places: the last debug line, the
 * host's pointsto key and its refused key. Changed addresses, waits and password edits then show
 * whether the host is sent again.
 */
#include "MainWindowFixture.h"

#include "update/UpdateServiceBase.h"

#include <gmock/gmock.h>

#include <chrono>
#include <ostream>

namespace quorvik::test {
namespace {

using platform::HttpTransportResult;
using ::testing::ElementsAre;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

// Built from the program's version constant, so the expected header lines follow a version change.
const std::string kAgentLine = std::string("User-Agent: Quorvik/") + QuorvikVersion;

// One host, "alpha", with the password "s3cr:t", on cable/DSL at 192.0.2.7.
class ProviderCycle : public CycleFixture {
protected:
    // The keys land in [alpha] and config in [config]. Both are pasted in as they are, so their
    // text must end in a newline. The address is set before Start, so the first tick already has
    // one to send.
    void StartWith(const std::string& keys, const std::string& config = "") {
        SetAddress("192.0.2.7");
        WriteSettings("[config]\nconnection=1\n" + config + "[alpha]\npassword=s3cr:t\n" + keys);
        Start();
        Tick();
    }
    // Looks for "s3cr" rather than the whole password: in a URL the colon becomes %3A, and a
    // search for "s3cr:t" would miss "s3cr%3At".
    void ExpectNoSecretShown() const {
        for (const std::string& line : Debug()) {
            EXPECT_EQ(line.find("s3cr"), std::string::npos) << line;
        }
    }
};

// The address comes last, as "to=", which is what the reply test searches for in each round's URL.
const std::string kCustom = "protocol=custom\nserver=https://upd.test:8443/set?name=%h&key=%p&to=%i\n";

TEST_F(ProviderCycle, ACustomUrlCarriesItsValuesEncodedAndNoCredentialLine) {
    StartWith("protocol=Custom\nlogin=me@home\nserver=upd.test/u/%u/%p?ip=%i&h=%h\n");
    ASSERT_EQ(Sent(), 1u);
    EXPECT_EQ(http.requests[0].url, "https://upd.test/u/me%40home/s3cr%3At?ip=192.0.2.7&h=alpha");
    EXPECT_EQ(http.requests[0].headerLines, (Lines{"Host: upd.test", kAgentLine, "Connection: close"}));
    // The host has no success= key, so any text with status 200 confirms the update.
    Answer("whatever");
    EXPECT_THAT(Debug(), ElementsAre("Updating Host: \"alpha\"", "   Host points to: 192.0.2.7"));
    EXPECT_EQ(Read("alpha", "pointsto"), "192.0.2.7");
    ExpectNoSecretShown();
}

// At most one of confirmed and held is set; with neither, the host is tried again after a wait.
// For a confirmed row the test builds the expected line from the current address and does not read
// the row's own.
struct ReplyCase {
    const char* name;
    std::string success; // the host's success= text, empty for none
    int status;
    std::string body;
    std::string line; // when it confirms nothing
    bool confirmed;
    bool held; // not tried again automatically until the section changes
    friend void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }
};

class CustomReply : public ProviderCycle, public ::testing::WithParamInterface<ReplyCase> {};

// Each reply twice: a confirmed host is sent again when the address changes, a held one once its
// password is edited, and one that failed after the wait that follows an answer.
TEST_P(CustomReply, EndsInItsLineAndIsTriedAgainByItsOutcome) {
    const ReplyCase& c = GetParam();
    StartWith(kCustom + (c.success.empty() ? "" : "success=" + c.success + "\n"));
    std::string address = "192.0.2.7";
    for (std::size_t round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // In the second round this also proves that the step at the end of the first one led to
        // exactly one new request.
        ASSERT_EQ(Sent(), round + 1);
        EXPECT_NE(http.requests.back().url.find("to=" + address), std::string::npos);
        Answer(c.body, c.status);
        EXPECT_EQ(Debug().back(), c.confirmed ? "   Host points to: " + address : c.line);
        EXPECT_EQ(Read("alpha", "pointsto"), c.confirmed ? address : "<none>");
        EXPECT_EQ(!Read("alpha", "refused", "").empty(), c.held);
        if (c.confirmed) {
            // With the address unchanged, even two hours bring no request; the new address makes
            // the host due at the next tick.
            Wait(2h);
            EXPECT_EQ(Sent(), round + 1) << "an up-to-date host was sent again";
            address = "192.0.2.8";
            SetAddress(address);
            Tick();
        } else if (c.held) {
            // Both a new address and more than the 30 minutes of an ordinary retry pass, so the
            // silence can only come from the hold. The edited password changes the section and
            // lifts it, and the request then carries the new address.
            SetAddress("192.0.2.8");
            Wait(31min);
            EXPECT_EQ(Sent(), round + 1) << "a held host was sent again";
            EditPassword("n3w");
            Tick();
            address = "192.0.2.8";
        } else {
            // Stops two seconds short of 30 minutes and then completes them, which pins the retry
            // to that moment. The address stays the same, so the wait alone makes the host due.
            Wait(30min - 2s);
            EXPECT_EQ(Sent(), round + 1) << "tried again too early";
            Wait(2s);
        }
    }
    ExpectNoSecretShown();
}

// The status is judged before the text: the 403 and 500 rows have "updated" in the body and still
// confirm nothing. 401 and 403 hold the host, while 404, 500 and a missing success text leave it
// to be tried later.
INSTANTIATE_TEST_SUITE_P(
    Replies, CustomReply,
    ::testing::Values(ReplyCase{"AnyTwoHundred", "", 200, "", "   Host points to: 192.0.2.7", true, false},
                      ReplyCase{"NoContent", "", 204, "", "   Host points to: 192.0.2.7", true, false},
                      ReplyCase{"SuccessTextFound", "updated", 200, "ok: updated 192.0.2.7",
                                "   Host points to: 192.0.2.7", true, false},
                      // Byte for byte: a provider that says "Updated" for one thing may say "updated" for another.
                      ReplyCase{"SuccessTextInAnotherCase", "updated", 200, "Updated",
                                "   Failure: No Success Text In The Reply", false, false},
                      ReplyCase{"SuccessTextMissing", "updated", 200, "error: bad ip",
                                "   Failure: No Success Text In The Reply", false, false},
                      ReplyCase{"Unauthorized", "", 401, "", "   Invalid Password", false, true},
                      ReplyCase{"Forbidden", "updated", 403, "updated", "   Invalid Password", false, true},
                      ReplyCase{"NotFound", "", 404, "", "   Failure: HTTP 404", false, false},
                      ReplyCase{"ServerError", "updated", 500, "updated", "   Failure: HTTP 500", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The keys follow protocol=custom in the host's section, and line is the reason expected in the
// debug log.
struct TemplateCase {
    const char* name;
    std::string keys;
    std::string line;
    friend void PrintTo(const TemplateCase& c, std::ostream* os) { *os << c.name; }
};

class CustomTemplate : public ProviderCycle, public ::testing::WithParamInterface<TemplateCase> {};

// Nothing goes out, however often the host comes due: the URL changes only with the section.
TEST_P(CustomTemplate, ThatCannotBeUsedHoldsTheHostWithTheReason) {
    StartWith("protocol=custom\n" + GetParam().keys);
    EXPECT_EQ(Sent(), 0u);
    SetAddress("192.0.2.8");
    Wait(31min);
    EXPECT_EQ(Sent(), 0u);
    // The whole log is compared, so the reason must appear once and not again after the new
    // address and the wait.
    EXPECT_THAT(Debug(), ElementsAre("Updating Host: \"alpha\"", GetParam().line));
    // Only the beginning of the stored value is fixed here. An absent key reads as empty text and
    // fails the comparison.
    EXPECT_EQ(Read("alpha", "refused", "").substr(0, 7), "server ");
}

// Placeholders are case-sensitive, so %P is unknown although %p is the password; protocol names
// are not, as "Custom" and "NoIP" are accepted elsewhere in these tests.
INSTANTIATE_TEST_SUITE_P(
    Templates, CustomTemplate,
    ::testing::Values(
        TemplateCase{"NoServer", "", "   Cannot Use Server: No URL"},
        TemplateCase{"PlaceholderInTheHost", "server=https://%h.upd.test/x?k=%p\n",
                     "   Cannot Use Server: Placeholder %h before the path (a value must not choose the server)"},
        TemplateCase{"UnknownPlaceholder", "server=https://upd.test/x?k=%P\n",
                     "   Cannot Use Server: Unknown placeholder %P (%h %u %p %i %6, %% or % and two hex digits)"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PresetRequestCase {
    const char* name;
    std::string keys; // beside the password "s3cr:t"
    std::string url;
    Lines headerLines;
    friend void PrintTo(const PresetRequestCase& c, std::ostream* os) { *os << c.name; }
};

class PresetRequest : public ProviderCycle, public ::testing::WithParamInterface<PresetRequestCase> {};

// Twice: the second update carries the new address in the same form. The build's service does not
// answer here ("service" is unusable): a preset goes to its provider, never to it.
TEST_P(PresetRequest, GoesToItsProviderWithItsLoginAndKeys) {
    StartWith(GetParam().keys, "service=ftp://nowhere.test\n");
    for (const std::string address : {"192.0.2.7", "192.0.2.8"}) {
        ASSERT_EQ(Sent(), address == "192.0.2.7" ? 1u : 2u);
        std::string url = GetParam().url;
        url.replace(url.find("192.0.2.7"), std::string("192.0.2.7").size(), address);
        EXPECT_EQ(http.requests.back().url, url);
        EXPECT_EQ(http.requests.back().headerLines, GetParam().headerLines);
        Answer("good " + address);
        EXPECT_EQ(Read("alpha", "pointsto"), address);
        // In the first pass this makes the host due again for the second. In the second pass the
        // address is already set, so nothing changes.
        SetAddress("192.0.2.8");
        Tick();
    }
    ExpectNoSecretShown();
}

// The presets differ in details that the provider sees: the NoIp row alone adds QuorvikContact to
// its agent line, and DeSec names the address myipv4 and sends myipv6=preserve. In OwnServer the
// server key gives scheme, host and port, and the preset still adds its /nic/update path.
INSTANTIATE_TEST_SUITE_P(
    Presets, PresetRequest,
    ::testing::Values(PresetRequestCase{"NoIp",
                                        "protocol=NoIP\nlogin=acct\n",
                                        "https://dynupdate.no-ip.com/nic/update?hostname=alpha&myip=192.0.2.7",
                                        {"Host: dynupdate.no-ip.com", "Authorization: Basic YWNjdDpzM2NyOnQ=",
                                         kAgentLine + " " + QuorvikContact, "Connection: close"}},
                      PresetRequestCase{"DnsOMatic",
                                        "protocol=dnsomatic\nlogin=acct\n",
                                        "https://updates.dnsomatic.com/nic/update?hostname=alpha&myip=192.0.2.7",
                                        {"Host: updates.dnsomatic.com",
                                         "Authorization: Basic YWNjdDpzM2NyOnQ=", kAgentLine, "Connection: close"}},
                      // The host name is the login.
                      PresetRequestCase{
                          "DeSec",
                          "protocol=desec\n",
                          "https://update.dedyn.io/nic/update?hostname=alpha&myipv4=192.0.2.7&myipv6=preserve",
                          {"Host: update.dedyn.io", "Authorization: Basic YWxwaGE6czNjcjp0", kAgentLine,
                           "Connection: close"}},
                      // Any login does; the token is the password.
                      PresetRequestCase{"Dynv6",
                                        "protocol=dynv6\n",
                                        "https://dynv6.com/nic/update?hostname=alpha&myip=192.0.2.7",
                                        {"Host: dynv6.com", "Authorization: Basic bm9uZTpzM2NyOnQ=", kAgentLine,
                                         "Connection: close"}},
                      // A server of the host's own wins over the preset's.
                      PresetRequestCase{"OwnServer",
                                        "protocol=dyn\nserver=http://127.0.0.1:8245\n",
                                        "http://127.0.0.1:8245/nic/update?hostname=alpha&myip=192.0.2.7",
                                        {"Host: 127.0.0.1:8245", "Authorization: Basic YWxwaGE6czNjcjp0", kAgentLine,
                                         "Connection: close"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct PresetReplyCase {
    const char* name;
    std::string protocol;
    int status;
    std::string body;
    std::string line;
    bool held;
    friend void PrintTo(const PresetReplyCase& c, std::ostream* os) { *os << c.name; }
};

class PresetReply : public ProviderCycle, public ::testing::WithParamInterface<PresetReplyCase> {};

// Dyn and No-IP ask that a refused client stay silent until the user acts; their trouble is
// asked again after the wait of an answer.
TEST_P(PresetReply, IsHeldOrTriedLaterAsDynDns2) {
    StartWith("protocol=" + GetParam().protocol + "\nlogin=acct\n");
    for (std::size_t round = 0; round < 2; ++round) {
        // A held host must still be at one request in the second round. The loop then ends, as
        // there is no new request to answer.
        ASSERT_EQ(Sent(), GetParam().held ? 1u : round + 1);
        if (round == 1 && GetParam().held) {
            break;
        }
        Answer(GetParam().body, GetParam().status);
        EXPECT_EQ(Debug().back(), GetParam().line);
        EXPECT_EQ(!Read("alpha", "refused", "").empty(), GetParam().held);
        EXPECT_EQ(Read("alpha", "pointsto"), "<none>");
        // A held host gets a new address, which would otherwise make it due. The others keep
        // theirs, so that the wait alone brings the second request.
        SetAddress(GetParam().held ? "192.0.2.8" : "192.0.2.7");
        Wait(30min);
    }
}

// A 403 holds the host as it does for a custom URL, but is shown as "Failure: HTTP 403" instead of
// "Invalid Password". The 911 reply and the 502 status are the two rows that are tried again.
INSTANTIATE_TEST_SUITE_P(
    Replies, PresetReply,
    ::testing::Values(PresetReplyCase{"DynNotYours", "dyn", 200, "!yours", "   Invalid Hostname", true},
                      PresetReplyCase{"DynBadAgent", "dyn", 200, "badagent", "   Failure: badagent", true},
                      PresetReplyCase{"NoIpAbuse", "noip", 200, "abuse", "   Failure: abuse", true},
                      PresetReplyCase{"NoIpForbidden", "noip", 403, "", "   Failure: HTTP 403", true},
                      PresetReplyCase{"NoIpTrouble", "noip", 200, "911", "   Failure: 911", false},
                      PresetReplyCase{"DynBusy", "dyn", 502, "", "   Failure: HTTP 502", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvik::test
