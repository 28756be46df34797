// Cloudflare's API messages: the requests, byte for byte where it counts, and replies as the API
// sends them (its envelope of "success", "errors", "result" and "result_info"), good, refusing,
// failing and hostile, read into what they mean.

#include "update/protocols/CloudflareApi.h"
#include "update/protocols/CloudflareProtocol.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

using namespace std::string_literals;
using Lookup = CloudflareLookup;
using Change = CloudflareChange;

const std::string kZoneId = "023e105f4ecef8ad9ca31a8372d0c353";
const std::string kRecordId = "372e67954025e0ba6aaa6d586b9e0b59";

// What the API answers, shaped as it sends it; the tests fill in the result.
std::string
Envelope(const std::string& result,
         const std::string& info = R"({"page":1,"per_page":20,"count":1,"total_count":1,"total_pages":1})") {
    return R"({"result":)" + result + R"(,"result_info":)" + info + R"(,"success":true,"errors":[],"messages":[]})";
}

std::string Refusal(int code, const std::string& message) {
    return R"({"success":false,"errors":[{"code":)" + std::to_string(code) + R"(,"message":")" + message +
           R"("}],"messages":[],"result":null})";
}

std::string Zone(const std::string& id, const std::string& name) {
    return R"({"id":")" + id + R"(","name":")" + name +
           R"(","status":"active","paused":false,"type":"full","name_servers":["a.ns.cloudflare.com"]})";
}

std::string Record(const std::string& id, const std::string& type, const std::string& name, const std::string& content,
                   bool proxied) {
    return R"({"id":")" + id + R"(","zone_id":")" + kZoneId + R"(","zone_name":"example.com","name":")" + name +
           R"(","type":")" + type + R"(","content":")" + content + R"(","proxiable":true,"proxied":)" +
           (proxied ? "true" : "false") + R"(,"ttl":1,"comment":"home","tags":[]})";
}

TEST(CloudflareRequestTest, AsksForTheZoneTheRecordsAndTheChangeWithTheTokenAsItsCredential) {
    const CloudflareRequest zones = CloudflareListZones(kCloudflareApiBase, "Example.COM", "t0k-en_1");
    EXPECT_EQ(zones.url, "https://api.cloudflare.com/client/v4/zones?name=example.com");
    EXPECT_EQ(zones.form.method, platform::HttpMethod::Get);
    EXPECT_EQ(zones.form.version, platform::HttpVersion::Http11);
    EXPECT_TRUE(zones.form.hostLineWithPort);
    EXPECT_EQ(zones.form.credentialLine, "Authorization: Bearer t0k-en_1");
    EXPECT_EQ(zones.form.lines, HttpRequestForm::NamingQuorvik().lines);
    EXPECT_EQ(zones.form.body, "");

    // A stand-in's base, with the final "/" that server= allows.
    const CloudflareRequest records = CloudflareListRecords("http://127.0.0.1:8080/", kZoneId, CloudflareRecordType::A,
                                                            "Home.Example.com", "t0k-en_1");
    EXPECT_EQ(records.url,
              "http://127.0.0.1:8080/client/v4/zones/" + kZoneId + "/dns_records?type=A&name=home.example.com");
    EXPECT_EQ(records.form.method, platform::HttpMethod::Get);
    EXPECT_EQ(records.form.credentialLine, "Authorization: Bearer t0k-en_1");
    EXPECT_EQ(CloudflareListRecords(kCloudflareApiBase, kZoneId, CloudflareRecordType::AAAA, "h.example.com", "t").url,
              "https://api.cloudflare.com/client/v4/zones/" + kZoneId + "/dns_records?type=AAAA&name=h.example.com");

    const CloudflareRequest change =
        CloudflarePatchContent(kCloudflareApiBase, kZoneId, kRecordId, "203.0.113.7", "t0k-en_1");
    EXPECT_EQ(change.url, "https://api.cloudflare.com/client/v4/zones/" + kZoneId + "/dns_records/" + kRecordId);
    EXPECT_EQ(change.form.method, platform::HttpMethod::Patch);
    EXPECT_EQ(change.form.credentialLine, "Authorization: Bearer t0k-en_1");
    EXPECT_EQ(change.form.lines.back(), "Content-Type: application/json");
    EXPECT_EQ(change.form.body, R"({"content":"203.0.113.7"})");
}

TEST(CloudflareRequestTest, EncodesEveryValueSoThatNoneChangesThePathQueryOrBody) {
    EXPECT_EQ(CloudflareListZones(kCloudflareApiBase, "a b&name=x.com", "t").url,
              "https://api.cloudflare.com/client/v4/zones?name=a%20b%26name%3Dx.com");
    EXPECT_EQ(CloudflareListRecords(kCloudflareApiBase, "../x?", CloudflareRecordType::A, "h#1", "t").url,
              "https://api.cloudflare.com/client/v4/zones/..%2Fx%3F/dns_records?type=A&name=h%231");
    EXPECT_EQ(CloudflarePatchContent(kCloudflareApiBase, "z", "r/../1", "", "t").url,
              "https://api.cloudflare.com/client/v4/zones/z/dns_records/r%2F..%2F1");
    EXPECT_EQ(CloudflarePatchContent(kCloudflareApiBase, "z", "r", "1\",\"proxied\":true", "t").form.body,
              R"({"content":"1\",\"proxied\":true"})");
    // Bytes that are no UTF-8 cannot be written as JSON text: they are replaced, not thrown at.
    EXPECT_EQ(CloudflarePatchContent(kCloudflareApiBase, "z", "r", "1\xff", "t").form.body,
              "{\"content\":\"1\xef\xbf\xbd\"}");
}

TEST(CloudflareRequestTest, SendsNoTokenThatWouldBreakItsLine) {
    struct Case {
        std::string token;
        bool sendable;
    };
    const std::vector<Case> cases{{"Sn3lZJTBX6kkg7OdcBUAxOO963GEIyGQqnFTOFYY", true},
                                  {"a-b_c.~!", true},
                                  {"", false},
                                  {"tok en", false},
                                  {"tok\r\nX-Other: 1", false},
                                  {"tok\tx", false},
                                  {"tök", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(CloudflareTokenProblem(c.token).empty(), c.sendable);
        const std::string line = CloudflareListZones(kCloudflareApiBase, "example.com", c.token).form.credentialLine;
        EXPECT_EQ(line, c.sendable ? "Authorization: Bearer " + c.token : "");
    }
}

TEST(CloudflareIdTest, IsThirtyTwoHexDigits) {
    EXPECT_TRUE(IsCloudflareId(kZoneId));
    EXPECT_TRUE(IsCloudflareId("023E105F4ECEF8AD9CA31A8372D0C353"));
    EXPECT_FALSE(IsCloudflareId("example.com"));
    EXPECT_FALSE(IsCloudflareId(kZoneId.substr(1)));
    EXPECT_FALSE(IsCloudflareId(kZoneId + "0"));
    EXPECT_FALSE(IsCloudflareId("023e105f4ecef8ad9ca31a8372d0c35g"));
}

struct ZoneCase {
    const char* name;
    int status;
    std::string body;
    Lookup lookup;
    std::string id;
    std::string reason;

    friend void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.name; }
};

class CloudflareZonesTest : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(CloudflareZonesTest, ReadsTheReply) {
    const ZoneCase& c = GetParam();
    const CloudflareZoneAnswer answer = ReadCloudflareZones(c.status, c.body, "example.com");
    EXPECT_EQ(answer.lookup, c.lookup);
    EXPECT_EQ(answer.id, c.id);
    EXPECT_EQ(answer.reason, c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, CloudflareZonesTest,
    ::testing::Values(
        ZoneCase{"Found", 200, Envelope("[" + Zone(kZoneId, "example.com") + "]"), Lookup::Found, kZoneId, ""},
        ZoneCase{"FoundInAnyLetterCaseWithAFinalDot", 200, Envelope("[" + Zone(kZoneId, "Example.Com.") + "]"),
                 Lookup::Found, kZoneId, ""},
        // What a token without the Zone:Read permission is shown, as for a zone of another account.
        ZoneCase{"None", 200, Envelope("[]", R"({"page":1,"per_page":20,"count":0,"total_count":0})"), Lookup::None, "",
                 ""},
        ZoneCase{
            "SeveralOfThatName", 200,
            Envelope("[" + Zone(kZoneId, "example.com") + "," + Zone("1" + kZoneId.substr(1), "example.com") + "]"),
            Lookup::Several, "", ""},
        // A list that ignored the filter: only the zone of that name counts.
        ZoneCase{"OthersOnly", 200,
                 Envelope("[" + Zone(kZoneId, "example.net") + "," + Zone(kZoneId, "sub.example.com") + "]"),
                 Lookup::None, "", ""},
        ZoneCase{
            "OthersAndIt", 200,
            Envelope("[" + Zone("1" + kZoneId.substr(1), "example.net") + "," + Zone(kZoneId, "example.com") + "]"),
            Lookup::Found, kZoneId, ""},
        // A valid token's success names code 10000 among its messages: only errors count.
        ZoneCase{
            "MessageCodesAreNoErrors", 200,
            R"({"result":[)" + Zone(kZoneId, "example.com") +
                R"(],"success":true,"errors":[],"messages":[{"code":10000,"message":"This API Token is valid and active"}]})",
            Lookup::Found, kZoneId, ""},
        ZoneCase{"Status401", 401, "", Lookup::Unauthorized, "", "HTTP 401"},
        ZoneCase{"InvalidAccessToken", 403, Refusal(9109, "Invalid access token"), Lookup::Unauthorized, "",
                 "Error 9109: Invalid access token"},
        ZoneCase{"AuthenticationError", 403, Refusal(10000, "Authentication error"), Lookup::Unauthorized, "",
                 "Error 10000: Authentication error"},
        ZoneCase{
            "TokenNotReadableAsOne", 400,
            R"({"success":false,"errors":[{"code":6003,"message":"Invalid request headers","error_chain":[{"code":6111,"message":"Invalid format for Authorization header"}]}],"messages":[],"result":null})",
            Lookup::Unauthorized, "", "Error 6003: Invalid request headers"},
        ZoneCase{"NoToken", 400, Refusal(9106, "Missing X-Auth-Key, X-Auth-Email or Authorization headers"),
                 Lookup::Unauthorized, "", "Error 9106: Missing X-Auth-Key, X-Auth-Email or Authorization headers"},
        ZoneCase{"InvalidApiToken", 401, Refusal(1000, "Invalid API Token"), Lookup::Unauthorized, "",
                 "Error 1000: Invalid API Token"},
        ZoneCase{"RateLimited", 429, Refusal(971, "Please wait and consider throttling your request speed"),
                 Lookup::TryLater, "", "HTTP 429"},
        ZoneCase{"BadGateway", 502, "<html><h1>502 Bad Gateway</h1></html>", Lookup::TryLater, "", "HTTP 502"},
        ZoneCase{"UnreadableSuccess", 200, "<html>maintenance</html>", Lookup::TryLater, "", "Unreadable reply"},
        ZoneCase{"CutShort", 200, Envelope("[" + Zone(kZoneId, "example.com") + "]").substr(0, 60), Lookup::TryLater,
                 "", "Unreadable reply"},
        ZoneCase{"SuccessAsText", 200, R"({"success":"true","errors":[],"result":[]})", Lookup::TryLater, "",
                 "Unreadable reply"},
        ZoneCase{"ResultNoList", 200, Envelope(R"({"id":"x","name":"example.com"})"), Lookup::TryLater, "",
                 "Unreadable reply"},
        ZoneCase{"IdOfTheZoneNoText", 200, Envelope(R"([{"id":42,"name":"example.com"}])"), Lookup::TryLater, "",
                 "Unreadable reply"},
        ZoneCase{"EntriesThatAreNoZones", 200, Envelope(R"([null,7,"example.com",[],{"name":null}])"), Lookup::None, "",
                 ""},
        ZoneCase{"BadRequest", 400, Refusal(1001, "Invalid zone name"), Lookup::Refused, "",
                 "Error 1001: Invalid zone name"},
        // Asked by name, the list names no id: a reply that says none exists came from elsewhere.
        ZoneCase{"NoRouteForThatUri", 404, Refusal(7000, "No route for that URI"), Lookup::Refused, "",
                 "Error 7000: No route for that URI"},
        ZoneCase{"NotFoundPage", 404, "<html>Not Found</html>", Lookup::Refused, "", "HTTP 404"},
        ZoneCase{"RedirectNotFollowed", 302, "", Lookup::TryLater, "", "HTTP 302"},
        ZoneCase{"NoHttpAtAll", 0, "", Lookup::TryLater, "", "Unreadable reply"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RecordCase {
    const char* name;
    int status;
    std::string body;
    Lookup lookup;
    std::string id;
    std::string content;
    bool proxied;
    std::string reason;

    friend void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }
};

class CloudflareRecordsTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(CloudflareRecordsTest, ReadsTheReply) {
    const RecordCase& c = GetParam();
    const CloudflareRecordAnswer answer =
        ReadCloudflareRecords(c.status, c.body, CloudflareRecordType::A, "home.example.com");
    EXPECT_EQ(answer.lookup, c.lookup);
    EXPECT_EQ(answer.id, c.id);
    EXPECT_EQ(answer.content, c.content);
    EXPECT_EQ(answer.proxied, c.proxied);
    EXPECT_EQ(answer.reason, c.reason);
}

const std::string kHome = Record(kRecordId, "A", "home.example.com", "198.51.100.4", false);
const std::string kOtherId = "1" + kRecordId.substr(1);

INSTANTIATE_TEST_SUITE_P(
    Replies, CloudflareRecordsTest,
    ::testing::Values(
        RecordCase{"Found", 200, Envelope("[" + kHome + "]"), Lookup::Found, kRecordId, "198.51.100.4", false, ""},
        RecordCase{"FoundProxied", 200,
                   Envelope("[" + Record(kRecordId, "A", "HOME.example.com", "198.51.100.4", true) + "]"),
                   Lookup::Found, kRecordId, "198.51.100.4", true, ""},
        RecordCase{"None", 200, Envelope("[]", R"({"page":1,"per_page":100,"count":0,"total_count":0})"), Lookup::None,
                   "", "", false, ""},
        RecordCase{"Several", 200,
                   Envelope("[" + kHome + "," + Record(kOtherId, "A", "home.example.com", "198.51.100.5", false) + "]",
                            R"({"count":2,"total_count":2})"),
                   Lookup::Several, "", "", false, ""},
        // One on this page, and the filtered list says there are more.
        RecordCase{"SeveralOverPages", 200,
                   Envelope("[" + kHome + "]", R"({"page":1,"per_page":1,"count":1,"total_count":2})"), Lookup::Several,
                   "", "", false, ""},
        // A list that ignored the filter counts only the record of that type and name.
        RecordCase{"FilterIgnored", 200,
                   Envelope("[" + Record(kOtherId, "AAAA", "home.example.com", "2001:db8::4", false) + "," + kHome +
                                "," + Record(kOtherId, "A", "www.example.com", "198.51.100.5", false) + "]",
                            R"({"count":3,"total_count":3})"),
                   Lookup::Found, kRecordId, "198.51.100.4", false, ""},
        RecordCase{"OtherTypeOnly", 200,
                   Envelope("[" + Record(kOtherId, "CNAME", "home.example.com", "example.net", true) + "]"),
                   Lookup::None, "", "", false, ""},
        RecordCase{"ProxiedNotABoolean", 200,
                   Envelope(R"([{"id":")" + kRecordId +
                            R"(","type":"A","name":"home.example.com","content":"198.51.100.4","proxied":"yes"}])"),
                   Lookup::Found, kRecordId, "198.51.100.4", false, ""},
        RecordCase{"ContentMissing", 200,
                   Envelope(R"([{"id":")" + kRecordId + R"(","type":"A","name":"home.example.com"}])"),
                   Lookup::TryLater, "", "", false, "Unreadable reply"},
        RecordCase{
            "ZoneIdUnknown", 400,
            R"({"success":false,"errors":[{"code":7003,"message":"Could not route to /zones/x/dns_records, perhaps your object identifier is invalid?"},{"code":7000,"message":"No route for that URI"}],"messages":[],"result":null})",
            Lookup::Gone, "", "", false,
            "Error 7003: Could not route to /zones/x/dns_records, perhaps your object identifier is invalid?"},
        RecordCase{"NotFound", 404, "", Lookup::Gone, "", "", false, "HTTP 404"},
        RecordCase{"MissingDnsReadPermission", 403, Refusal(10000, "Authentication error"), Lookup::Unauthorized, "",
                   "", false, "Error 10000: Authentication error"},
        RecordCase{"ServiceUnavailable", 503, Refusal(10013, "Service unavailable"), Lookup::TryLater, "", "", false,
                   "HTTP 503"},
        RecordCase{"RefusedWithoutEnvelope", 405, "Method Not Allowed", Lookup::Refused, "", "", false, "HTTP 405"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ChangeCase {
    const char* name;
    int status;
    std::string body;
    Change change;
    std::string content;
    std::string reason;

    friend void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }
};

class CloudflareChangeTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(CloudflareChangeTest, ReadsTheReply) {
    const ChangeCase& c = GetParam();
    const CloudflareChangeAnswer answer = ReadCloudflareChange(c.status, c.body);
    EXPECT_EQ(answer.change, c.change);
    EXPECT_EQ(answer.content, c.content);
    EXPECT_EQ(answer.reason, c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, CloudflareChangeTest,
    ::testing::Values(
        ChangeCase{"Confirmed", 200,
                   R"({"result":)" + Record(kRecordId, "A", "home.example.com", "203.0.113.7", true) +
                       R"(,"success":true,"errors":[],"messages":[]})",
                   Change::Confirmed, "203.0.113.7", ""},
        // The reply names what the record holds; whether that is the address sent is the caller's to judge.
        ChangeCase{"ConfirmedOtherContent", 200,
                   R"({"result":{"id":"r","content":"198.51.100.1"},"success":true,"errors":[]})", Change::Confirmed,
                   "198.51.100.1", ""},
        ChangeCase{"RecordGone", 404, Refusal(81044, "Record does not exist."), Change::Gone, "",
                   "Error 81044: Record does not exist."},
        ChangeCase{"AddressNotTaken", 400, Refusal(9005, "Content for A record must be a valid IPv4 address."),
                   Change::Refused, "", "Error 9005: Content for A record must be a valid IPv4 address."},
        ChangeCase{"DnsValidationError", 400, Refusal(1004, "DNS Validation Error"), Change::Refused, "",
                   "Error 1004: DNS Validation Error"},
        ChangeCase{"ReadOnlyToken", 403, Refusal(10000, "Authentication error"), Change::Unauthorized, "",
                   "Error 10000: Authentication error"},
        ChangeCase{"BadToken", 400, Refusal(6003, "Invalid request headers"), Change::Unauthorized, "",
                   "Error 6003: Invalid request headers"},
        ChangeCase{"RateLimited", 429, "", Change::TryLater, "", "HTTP 429"},
        ChangeCase{"Failing", 500, Refusal(1002, "Internal error"), Change::TryLater, "", "HTTP 500"},
        ChangeCase{"SuccessWithoutResult", 200, R"({"success":true,"errors":[]})", Change::TryLater, "",
                   "Unreadable reply"},
        ChangeCase{"ContentNoText", 200, R"({"success":true,"result":{"content":203}})", Change::TryLater, "",
                   "Unreadable reply"},
        ChangeCase{"NoSuccessNoErrors", 200, R"({"success":false,"errors":[],"result":null})", Change::TryLater, "",
                   "Unreadable reply"},
        ChangeCase{"NoSuccessAnError", 200, Refusal(1004, "DNS Validation Error"), Change::Refused, "",
                   "Error 1004: DNS Validation Error"}),
    [](const auto& info) { return std::string(info.param.name); });

// Bodies that no API sends: each reader gives an answer (none throws, none crashes) and a reason
// that the Debug page may show.
TEST(CloudflareHostileReplyTest, NeverThrowsAndShowsOnlyShortPrintableText) {
    const std::string deep(64 * 1024, '[');
    const std::vector<std::string> bodies{
        deep,
        R"({"success":true,"result":)" + deep,
        R"({"success":true,"result":[{"id":1e999999,"name":"example.com"}]})",
        R"({"success":true,"result_info":{"total_count":1e30},"result":[{"id":"r","type":"A","name":"home.example.com","content":"1"}]})",
        R"({"success":true,"result_info":{"total_count":-5},"result":[{"id":"r","type":"A","name":"home.example.com","content":"1"}]})",
        R"({"success":true,"result_info":{"total_count":18446744073709551615},"result":[{"id":"r","type":"A","name":"home.example.com","content":"1"}]})",
        R"({"success":false,"errors":[{"code":18446744073709551616,"message":"x"}]})",
        R"({"success":false,"errors":[{"code":-9223372036854775809},{"code":9109.0},{"code":"9109"}]})",
        R"({"success":false,"errors":{"code":9109}})",
        R"({"success":false,"errors":[{"code":1,"message":["not","text"]}]})",
        "{\"success\":false,\"errors\":[{\"code\":1,\"message\":\"\\u0000\\r\\nX: " + std::string(500, 'y') + "\"}]}",
        "{\"success\":true,\"result\":[{\"id\":\"\xff\xfe\",\"name\":\"example.com\"}]}",
        "{\"success\":true,\0\"result\":[]}"s,
        "null",
        "[]",
        "\"text\"",
        "1e400",
        R"({"success":true,"result":{"content":null}})",
        R"({"a":1,"a":2,"success":true,"success":false})",
    };
    for (const int status : {0, 200, 400, 403, 404}) {
        for (const std::string& body : bodies) {
            SCOPED_TRACE(std::to_string(status) + " " + body.substr(0, 80));
            std::vector<std::string> reasons;
            EXPECT_NO_THROW({
                reasons.push_back(ReadCloudflareZones(status, body, "example.com").reason);
                reasons.push_back(
                    ReadCloudflareRecords(status, body, CloudflareRecordType::A, "home.example.com").reason);
                reasons.push_back(ReadCloudflareChange(status, body).reason);
            });
            for (const std::string& reason : reasons) {
                EXPECT_LE(reason.size(), 100u);
                for (const char c : reason) {
                    EXPECT_TRUE(c >= ' ' && c <= '~') << reason;
                }
            }
        }
    }
}

} // namespace
} // namespace quorvik::test

namespace quorvik::test {
namespace {

TEST(CloudflareZoneCandidatesTest, AreTheParentNamesNearestFirstAndNeverATopLevelName) {
    const struct {
        const char* host;
        std::vector<std::string> zones;
    } cases[] = {
        {"a.b.example.com", {"b.example.com", "example.com"}},
        {"home.example.co.uk", {"example.co.uk", "co.uk"}},
        {"home.example.com.", {"example.com"}},
        // The zone's own name: its apex record is the host's.
        {"example.com", {"example.com"}},
        {"localhost", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CloudflareZoneCandidates(c.host), c.zones) << c.host;
    }
}

} // namespace
} // namespace quorvik::test
