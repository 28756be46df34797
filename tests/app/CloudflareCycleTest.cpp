// A host in a Cloudflare zone, on the window's update cycle over a scripted transport: each reply
// sequence of the zone and record look-ups and the PATCH to its Debug line, stored address, hold
// or retry; the ids kept for the run, and found again once when the API no longer knows them.

#include "MainWindowFixture.h"

#include <gmock/gmock.h>

#include <chrono>
#include <ostream>

namespace quorvik::test {
namespace {

using platform::HttpTransportResult;
using ::testing::ElementsAre;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

const std::string kToken = "tok-5ecret-0123456789";
const std::string kZoneId = "023e105f4ecef8ad9ca31a8372d0c353";
const std::string kRecordId = "372e67954025e0ba6aaa6d586b9e0b59";
const std::string kApi = "https://api.test:8443/client/v4/zones";
const std::string kZones = "GET " + kApi + "?name=";
const std::string kRecords = "GET " + kApi + "/" + kZoneId + "/dns_records?type=A&name=home.lan.example.com";
const std::string kPatch = "PATCH " + kApi + "/" + kZoneId + "/dns_records/" + kRecordId;

std::string Envelope(const std::string& result) {
    return R"({"result":)" + result + R"(,"success":true,"errors":[],"messages":[]})";
}
std::string NoZone() {
    return Envelope("[]");
}
std::string Zone(const std::string& name) {
    return Envelope(R"([{"id":")" + kZoneId + R"(","name":")" + name + R"("}])");
}
std::string RecordJson(const std::string& id, const std::string& content) {
    return R"({"id":")" + id + R"(","type":"A","name":"home.lan.example.com","content":")" + content +
           R"(","proxied":true,"ttl":1})";
}
std::string Records(const std::string& content) {
    return Envelope("[" + RecordJson(kRecordId, content) + "]");
}
std::string Changed(const std::string& content) {
    return Envelope(RecordJson(kRecordId, content));
}
std::string Error(int code, const std::string& message) {
    return R"({"success":false,"errors":[{"code":)" + std::to_string(code) + R"(,"message":")" + message +
           R"("}],"messages":[],"result":null})";
}

struct Reply {
    int status;
    std::string body;
};

class CloudflareCycle : public CycleFixture {
protected:
    static constexpr const char* kAddress = "203.0.113.7";

    void StartWith(const std::string& keys = "", const std::string& server = "server=api.test:8443\n") {
        SetAddress(kAddress);
        WriteSettings("[config]\nconnection=1\n[home.lan.example.com]\npassword=" + kToken + "\nprotocol=cloudflare\n" +
                      server + keys);
        Start();
    }
    void Answer(const Reply& reply) {
        if (reply.status == 0) {
            ASSERT_TRUE(http.Reply(HttpTransportResult::ConnectFailed));
            return;
        }
        ASSERT_TRUE(http.Reply(HttpTransportResult::Replied, reply.status, reply.body));
    }
    void AnswerAll(const std::vector<Reply>& replies) {
        for (const Reply& reply : replies) {
            Answer(reply);
        }
    }
    // Each request from `from` on as its method and URL.
    Lines Sent(std::size_t from = 0) const {
        Lines sent;
        for (std::size_t i = from; i < http.requests.size(); ++i) {
            const platform::HttpRequest& request = http.requests[i];
            sent.push_back((request.method == platform::HttpMethod::Patch ? "PATCH " : "GET ") + request.url);
        }
        return sent;
    }
    // The token goes in each request's Authorization line alone, and nowhere a user could see it.
    void ExpectTokenOnlyInItsLine() {
        for (const platform::HttpRequest& request : http.requests) {
            EXPECT_EQ(request.url.find("5ecret"), std::string::npos) << request.url;
            EXPECT_THAT(request.headerLines, ::testing::Contains("Authorization: Bearer " + kToken));
        }
        for (const std::string& line : Debug()) {
            EXPECT_EQ(line.find("5ecret"), std::string::npos) << line;
            EXPECT_EQ(line.find("tok-"), std::string::npos) << line;
        }
    }
};

struct ExchangeCase {
    const char* name;
    std::string keys; // beside the token, protocol= and server=
    std::vector<Reply> replies;
    Lines sent;
    std::string line;
    std::string pointsTo;
    bool held;
    friend void PrintTo(const ExchangeCase& c, std::ostream* os) { *os << c.name; }
};

class CloudflareExchange : public CloudflareCycle, public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(CloudflareExchange, EndsInItsLineAndStoresWhatItConfirms) {
    StartWith(GetParam().keys);
    Tick();
    AnswerAll(GetParam().replies);
    EXPECT_EQ(Sent(), GetParam().sent);
    EXPECT_THAT(Debug(), ElementsAre("Updating Host: \"home.lan.example.com\"", GetParam().line));
    EXPECT_EQ(Read("home.lan.example.com", "pointsto"), GetParam().pointsTo);
    EXPECT_EQ(!Read("home.lan.example.com", "refused", "").empty(), GetParam().held);
    EXPECT_FALSE(window->Update.UpdateBusy);
    EXPECT_FALSE(http.Waiting());
    ExpectTokenOnlyInItsLine();

    // After an address change only a held host stays where it is.
    SetAddress("203.0.113.8");
    Tick();
    EXPECT_EQ(http.requests.size(), GetParam().sent.size() + (GetParam().held ? 0u : 1u));
}

const std::string kFound = "   Host points to: 203.0.113.7";
const std::vector<Reply> kZoneFound{{200, NoZone()}, {200, Zone("example.com")}};
const Lines kZoneWalk{kZones + "lan.example.com", kZones + "example.com"};
Lines Then(Lines sent, const std::vector<std::string>& more) {
    sent.insert(sent.end(), more.begin(), more.end());
    return sent;
}
std::vector<Reply> Then(std::vector<Reply> replies, const std::vector<Reply>& more) {
    replies.insert(replies.end(), more.begin(), more.end());
    return replies;
}

INSTANTIATE_TEST_SUITE_P(
    Replies, CloudflareExchange,
    ::testing::Values(
        // The zone by the host's parent names, nearest first; the record; its content alone changed.
        ExchangeCase{"ZoneOfAParent", "",
                     Then(kZoneFound, {{200, Records("198.51.100.1")}, {200, Changed("203.0.113.7")}}),
                     Then(kZoneWalk, {kRecords, kPatch}), kFound, "203.0.113.7", false},
        ExchangeCase{"RecordHoldsTheAddressAlready", "", Then(kZoneFound, {{200, Records("203.0.113.7")}}),
                     Then(kZoneWalk, {kRecords}), kFound, "203.0.113.7", false},
        ExchangeCase{"ZoneByName",
                     "zone=Example.com\n",
                     {{200, Zone("example.com")}, {200, Records("198.51.100.1")}, {200, Changed("203.0.113.7")}},
                     {kZones + "example.com", kRecords, kPatch},
                     kFound,
                     "203.0.113.7",
                     false},
        ExchangeCase{"ZoneById",
                     "zone=" + kZoneId + "\n",
                     {{200, Records("198.51.100.1")}, {200, Changed("203.0.113.7")}},
                     {kRecords, kPatch},
                     kFound,
                     "203.0.113.7",
                     false},
        // Nothing is created: a zone or record that is not there holds the host.
        ExchangeCase{"NoZoneForAnyParent",
                     "",
                     {{200, NoZone()}, {200, NoZone()}},
                     kZoneWalk,
                     "   Invalid Hostname: No zone found (the token may lack the Zone:Read permission)",
                     "<none>",
                     true},
        ExchangeCase{"NoRecord", "", Then(kZoneFound, {{200, Envelope("[]")}}), Then(kZoneWalk, {kRecords}),
                     "   Invalid Hostname: No A record of that name", "<none>", true},
        ExchangeCase{"SeveralRecords", "",
                     Then(kZoneFound, {{200, Envelope("[" + RecordJson("r1", "198.51.100.1") + "," +
                                                      RecordJson("r2", "198.51.100.2") + "]")}}),
                     Then(kZoneWalk, {kRecords}), "   Invalid Hostname: Several A records of that name", "<none>",
                     true},
        ExchangeCase{"ZoneIdUnknown",
                     "zone=" + kZoneId + "\n",
                     {{404, Error(7003, "Could not route to /zones/x/dns_records")}},
                     {kRecords},
                     "   Invalid Hostname: No zone of that id",
                     "<none>",
                     true},
        // The token refused, by status or by the API's authentication codes, at any step.
        ExchangeCase{"Status401",
                     "",
                     {{401, Error(10000, "Authentication error")}},
                     {kZones + "lan.example.com"},
                     "   Invalid Password",
                     "<none>",
                     true},
        ExchangeCase{"InvalidTokenCode",
                     "",
                     {{400, Error(9109, "Invalid access token")}},
                     {kZones + "lan.example.com"},
                     "   Invalid Password",
                     "<none>",
                     true},
        ExchangeCase{"Status403AtThePatch", "",
                     Then(kZoneFound, {{200, Records("198.51.100.1")}, {403, Error(9109, "Unauthorized")}}),
                     Then(kZoneWalk, {kRecords, kPatch}), "   Invalid Password", "<none>", true},
        // Another refusal names the API's error, and holds; its text never shows the token.
        ExchangeCase{
            "ContentRefused", "",
            Then(kZoneFound, {{200, Records("198.51.100.1")}, {400, Error(9005, "Content for A record is invalid")}}),
            Then(kZoneWalk, {kRecords, kPatch}), "   Failure: Error 9005: Content for A record is invalid", "<none>",
            true},
        ExchangeCase{"MessageWithTheToken", "",
                     Then(kZoneFound, {{200, Records("198.51.100.1")}, {400, Error(1004, "Bad value " + kToken)}}),
                     Then(kZoneWalk, {kRecords, kPatch}), "   Failure: Error 1004: Bad value ***", "<none>", true},
        ExchangeCase{
            "MessageCutInsideTheToken", "",
            Then(kZoneFound, {{200, Records("198.51.100.1")}, {400, Error(1004, std::string(70, 'x') + " " + kToken)}}),
            Then(kZoneWalk, {kRecords, kPatch}), "   Failure: Error 1004: " + std::string(70, 'x') + " ***", "<none>",
            true},
        // Passing failures at any step: tried again.
        ExchangeCase{"RateLimited",
                     "",
                     {{429, Error(10013, "Rate limited")}},
                     {kZones + "lan.example.com"},
                     "   Failure: HTTP 429",
                     "<none>",
                     false},
        ExchangeCase{"ApiFailingAtThePatch", "", Then(kZoneFound, {{200, Records("198.51.100.1")}, {502, "<html>"}}),
                     Then(kZoneWalk, {kRecords, kPatch}), "   Failure: HTTP 502", "<none>", false},
        ExchangeCase{"UnreadableRecords", "", Then(kZoneFound, {{200, "<html>maintenance</html>"}}),
                     Then(kZoneWalk, {kRecords}), "   Failure: Unreadable reply", "<none>", false},
        ExchangeCase{"PatchNamesAnotherAddress", "",
                     Then(kZoneFound, {{200, Records("198.51.100.1")}, {200, Changed("198.51.100.1")}}),
                     Then(kZoneWalk, {kRecords, kPatch}),
                     "   Failure: The record holds 198.51.100.1 (sent 203.0.113.7)", "<none>", false},
        ExchangeCase{
            "PatchNamesSomethingElse", "",
            Then(kZoneFound, {{200, Records("198.51.100.1")}, {200, Changed("a\\u0001b" + std::string(60, 'c'))}}),
            Then(kZoneWalk, {kRecords, kPatch}),
            "   Failure: The record holds a?b" + std::string(43, 'c') + " (sent 203.0.113.7)", "<none>", false},
        ExchangeCase{"NotReached", "", Then(kZoneFound, {{0, ""}}), Then(kZoneWalk, {kRecords}), "   Connection Failed",
                     "<none>", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloudflareCycle, AsksTheApiOverHttpsUnlessTheServerSaysOtherwise) {
    const struct {
        std::string server;
        std::string first;
        Lines notes; // before the outcome
    } cases[] = {
        {"", "https://api.cloudflare.com/client/v4/zones?name=lan.example.com", {}},
        {"server=http://127.0.0.1:8080/\n",
         "http://127.0.0.1:8080/client/v4/zones?name=lan.example.com",
         {"   Warning: Token sent without encryption (the server is http://)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        http.requests.clear();
        controls.lstDebug.lines.clear();
        StartWith("", c.server);
        // Twice, the second after a failure: the note is given once a run.
        for (int round = 0; round < 2; ++round) {
            SetAddress(round == 0 ? "203.0.113.7" : "203.0.113.8");
            Tick();
            ASSERT_EQ(http.requests.size(), static_cast<std::size_t>(round + 1));
            EXPECT_EQ(http.requests.back().url, c.first);
            Answer({503, ""});
        }
        Lines expected{"Updating Host: \"home.lan.example.com\""};
        expected.insert(expected.end(), c.notes.begin(), c.notes.end());
        expected.insert(expected.end(),
                        {"   Failure: HTTP 503", "Updating Host: \"home.lan.example.com\"", "   Failure: HTTP 503"});
        EXPECT_EQ(Debug(), expected);
        window.reset();
    }
}

TEST_F(CloudflareCycle, ATokenThatCannotBeSentIsSaidAndTheRefusalHolds) {
    SetAddress(kAddress);
    WriteSettings("[config]\nconnection=1\n[home.lan.example.com]\npassword=two words\nprotocol=cloudflare\n"
                  "server=api.test:8443\n");
    Start();
    Tick();
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_THAT(http.requests[0].headerLines,
                ::testing::Not(::testing::Contains(::testing::StartsWith("Authorization"))));
    Answer({400, Error(6003, "Invalid request headers")});
    EXPECT_THAT(
        Debug(),
        ElementsAre("Updating Host: \"home.lan.example.com\"",
                    "   Cannot Use Token: Holds a blank or a character that is not printable ASCII (sent without it)",
                    "   Invalid Password"));
    EXPECT_NE(Read("home.lan.example.com", "refused", ""), "");
}

TEST_F(CloudflareCycle, AHeldHostIsReleasedByAnEditedZone) {
    StartWith();
    Tick();
    AnswerAll({{200, NoZone()}, {200, NoZone()}});
    SetAddress("203.0.113.8");
    Tick();
    ASSERT_EQ(http.requests.size(), 2u) << "held";
    WriteSettings(SettingsText() + "zone=example.com\n");
    Tick();
    ASSERT_EQ(http.requests.size(), 3u) << "released by the zone";
    EXPECT_EQ(Sent(2), (Lines{kZones + "example.com"}));
}

const std::vector<Reply> kFullUpdate =
    Then(kZoneFound, {{200, Records("198.51.100.1")}, {200, Changed("203.0.113.7")}});

TEST_F(CloudflareCycle, KeepsTheIdsItFoundForTheRunAndSendsThePatchAlone) {
    StartWith();
    Tick();
    AnswerAll(kFullUpdate);
    for (const char* address : {"203.0.113.8", "203.0.113.9"}) {
        SCOPED_TRACE(address);
        const std::size_t before = http.requests.size();
        SetAddress(address);
        Tick();
        Answer({200, Changed(address)});
        EXPECT_EQ(Sent(before), (Lines{kPatch}));
        EXPECT_EQ(http.requests.back().body, std::string(R"({"content":")") + address + "\"}");
        EXPECT_EQ(Read("home.lan.example.com", "pointsto"), address);
        EXPECT_EQ(Debug().back(), std::string("   Host points to: ") + address);
    }
    ExpectTokenOnlyInItsLine();
}

TEST_F(CloudflareCycle, LooksAStaleIdUpOnceAgain) {
    StartWith();
    Tick();
    AnswerAll(kFullUpdate);

    // The record was made anew: its old id is gone, the new one is found and kept.
    std::size_t before = http.requests.size();
    SetAddress("203.0.113.8");
    Tick();
    const std::string newRecord = "9a7806061c88ada191ed06f989cc3dac";
    AnswerAll({{404, Error(81044, "Record does not exist.")},
               {200, Envelope("[" + RecordJson(newRecord, "203.0.113.7") + "]")},
               {200, Changed("203.0.113.8")}});
    EXPECT_EQ(Sent(before), (Lines{kPatch, kRecords, "PATCH " + kApi + "/" + kZoneId + "/dns_records/" + newRecord}));
    EXPECT_EQ(Read("home.lan.example.com", "pointsto"), "203.0.113.8");

    // The zone went too: records, then zones, then records and the change.
    before = http.requests.size();
    SetAddress("203.0.113.9");
    Tick();
    AnswerAll({{404, Error(81044, "Record does not exist.")},
               {404, Error(7003, "Could not route")},
               {200, NoZone()},
               {200, Zone("example.com")},
               {200, Records("198.51.100.1")},
               {200, Changed("203.0.113.9")}});
    EXPECT_EQ(Sent(before), Then(Lines{"PATCH " + kApi + "/" + kZoneId + "/dns_records/" + newRecord, kRecords},
                                 Then(kZoneWalk, {kRecords, kPatch})));
    EXPECT_EQ(Read("home.lan.example.com", "pointsto"), "203.0.113.9");

    // Once only: a record gone again right after it was found is tried later, not chased.
    before = http.requests.size();
    SetAddress("203.0.113.10");
    Tick();
    AnswerAll({{404, Error(81044, "Record does not exist.")},
               {200, Records("198.51.100.1")},
               {404, Error(81044, "Record does not exist.")}});
    EXPECT_EQ(Sent(before), (Lines{kPatch, kRecords, kPatch}));
    EXPECT_EQ(Debug().back(), "   Failure: Error 81044: Record does not exist.");
    EXPECT_FALSE(http.Waiting());
    EXPECT_EQ(Read("home.lan.example.com", "refused", ""), "");
}

TEST_F(CloudflareCycle, WithoutAnAddressNothingIsChanged) {
    StartWith();
    Tick();
    AnswerAll(kFullUpdate);
    const std::size_t before = http.requests.size();
    SetAddress("");
    Tick();
    ASSERT_TRUE(http.Waiting());
    AnswerAll({{200, Records("203.0.113.7")}});
    EXPECT_EQ(Sent(before), (Lines{kRecords})) << "the kept record looked up, never given empty content";
    EXPECT_EQ(Debug().back(), "   Failure: No address to send");
}

TEST_F(CloudflareCycle, ASetupChangeForgetsTheKeptIds) {
    StartWith();
    Tick();
    AnswerAll(kFullUpdate);
    const std::size_t before = http.requests.size();
    WriteSettings(SettingsText() + "zone=" + kZoneId + "\n");
    SetAddress("203.0.113.8");
    Tick();
    AnswerAll({{200, Records("198.51.100.1")}, {200, Changed("203.0.113.8")}});
    EXPECT_EQ(Sent(before), (Lines{kRecords, kPatch}));
}

TEST_F(CloudflareCycle, WaitsAsLongAsTheApiAsksAndThenGoesOnFromTheKeptZone) {
    StartWith();
    Tick();
    AnswerAll(kZoneFound);
    for (int round = 0; round < 2; ++round) {
        platform::HttpReply busy;
        busy.result = HttpTransportResult::Replied;
        busy.status = 429;
        busy.retryAfter = "120";
        ASSERT_TRUE(http.Reply(std::move(busy)));
        EXPECT_EQ(Debug().back(), "   Service Asked To Wait: next try in 2 minutes");
        const std::size_t before = http.requests.size();
        Wait(119s);
        EXPECT_EQ(http.requests.size(), before) << "too early in round " << round;
        Wait(1s);
        EXPECT_EQ(Sent(before), (Lines{kRecords})) << "round " << round;
    }
    AnswerAll({{200, Records("198.51.100.1")}, {200, Changed("203.0.113.7")}});
    EXPECT_EQ(Read("home.lan.example.com", "pointsto"), "203.0.113.7");
}

} // namespace
} // namespace quorvik::test
