#pragma once

#include "platform/UtcClock.h"
#include "support/FakeWidgets.h"
#include "support/ScriptedHttpServer.h"
#include "support/TlsFront.h"
#include "update/HttpClient.h"
#include "update/UpdateServiceBase.h"
#include "update/protocols/BuiltInProtocol.h"
#include "update/protocols/CloudflareProtocol.h"
#include "update/protocols/CustomProtocol.h"
#include "update/protocols/DuckDnsProtocol.h"
#include "update/protocols/DynDns2Protocol.h"
#include "update/protocols/FreeDnsProtocol.h"
#include "update/protocols/Presets.h"
#include "update/protocols/ProtocolTable.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quorvik::test {

// The lines that every request carries after its Host line.
inline const std::string kAcceptAndTypeLines =
    "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff\r\n"
    "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript\r\n"
    "Content-type: application/x-www-form-urlencoded\r\n"
    "\r\n";

// A URL on the test service's name ("service.test", which the transports' test options map to
// 127.0.0.1) at the server's port.
inline std::string Path(const ScriptedHttpServer& server, const std::string& pathAndQuery) {
    return "http://service.test:" + std::to_string(server.Port()) + pathAndQuery;
}

// An update whose password would end the query early if it were not encoded, and the request
// that every transport must send for it, byte for byte, to a service at `base` (whose host is
// service.test) or at the server.
inline std::string UpdateRequestUrl(const std::string& base) {
    return BuildUpdateUrl(base, "my.host", "p&IPAddress=6.6.6.6 x", "10.0.0.7");
}
inline std::string UpdateRequestUrl(const ScriptedHttpServer& server) {
    return UpdateRequestUrl(Path(server, ""));
}
inline const std::string kExpectedUpdateRequest =
    "GET /cgi-bin/cgi_updateip.exe?username=my.host&password=p%26IPAddress%3D6.6.6.6%20x"
    "&IPAddress=10.0.0.7 HTTP/1.0\r\n"
    "Host: service.test\r\n" +
    kAcceptAndTypeLines;

// A dyndns2 update with a login to a service at `base` (service.test and a port), its form, and
// the request that every transport must send for it, byte for byte: HTTP/1.1, the port in the Host
// line, the credentials right after it.
inline std::string DynDns2RequestUrl(const std::string& base) {
    return BuildDynDns2Url(base, "my.host", "10.0.0.7");
}
inline HttpRequestForm DynDns2Form() {
    HttpRequestForm form = HttpRequestForm::NamingQuorvik();
    form.credentialLine = "Authorization: " + BasicCredentials("acct", "p:w d");
    return form;
}
inline std::string ExpectedDynDns2Request(const std::string& base) {
    return "GET /nic/update?hostname=my.host&myip=10.0.0.7 HTTP/1.1\r\n"
           "Host: " +
           base.substr(base.find("://") + 3) +
           "\r\n"
           "Authorization: Basic YWNjdDpwOncgZA==\r\n"
           "User-Agent: Quorvik/" +
           std::string(QuorvikVersion) +
           "\r\n"
           "Connection: close\r\n"
           "\r\n";
}

// The updates of the providers whose token travels in the URL, to a service at `base`
// (service.test and a port), and the request that every transport must send for each, byte for
// byte: the token encoded in the request line, no credentials line.
struct TokenUrlCase {
    const char* name;
    std::string (*url)(const std::string& base);
    std::string pathAndQuery;
};

inline std::vector<TokenUrlCase> TokenUrlCases() {
    return {TokenUrlCase{"DuckDns",
                         [](const std::string& base) { return BuildDuckDnsUrl(base, "home", "t0k/en", "10.0.0.7"); },
                         "/update?domains=home&token=t0k%2Fen&ip=10.0.0.7"},
            TokenUrlCase{"FreeDns", [](const std::string& base) { return BuildFreeDnsUrl(base, "t0k/en", "10.0.0.7"); },
                         "/u/t0k%2Fen/?ip=10.0.0.7"}};
}

inline std::string ExpectedTokenUrlRequest(const std::string& base, const TokenUrlCase& c) {
    return "GET " + c.pathAndQuery + " HTTP/1.1\r\nHost: " + base.substr(base.find("://") + 3) +
           "\r\nUser-Agent: Quorvik/" + QuorvikVersion + "\r\nConnection: close\r\n\r\n";
}

// A host's first request as its protocol builds it for host "my.host" at address 10.0.0.7 (and
// the IPv6 address, for a host that asks for one), with `setup`'s keys (where "server" is the base
// of a service, "@base" stands for the test server's) and its password, and the request that every
// transport must send for it, byte for byte.
struct ProtocolRequestCase {
    const char* name;
    std::string protocol; // a value of the "protocol" key
    HostSetup setup;
    std::string password;
    // The request line's target, the Authorization line (empty: none) and the User-Agent line.
    std::string target;
    std::string credentialLine;
    std::string agentLine;
    std::string address6 = {};  // none: IPv4 alone, or no IPv6 address known
    bool ipv4 = true;           // false: the host asks for IPv6 alone
    std::string password6 = {}; // the host's second secret, for the IPv6 record's own token

    friend void PrintTo(const ProtocolRequestCase& c, std::ostream* os) { *os << c.name; }
};

inline std::vector<ProtocolRequestCase> ProtocolRequestCases() {
    const std::string agent = std::string("User-Agent: Quorvik/") + QuorvikVersion;
    return {
        // Each value encoded where it stands; "%%41" is a literal "%41", not an "A".
        ProtocolRequestCase{"CustomUrl",
                            "custom",
                            {.server = "@base/set?h=%h&u=%u&p=%p&ip=%i&x=%%41&y=%7e", .login = "me@home"},
                            "p&w d",
                            "/set?h=my.host&u=me%40home&p=p%26w%20d&ip=10.0.0.7&x=%2541&y=%7e",
                            "",
                            agent},
        // A server of the host's own wins over the preset's.
        ProtocolRequestCase{"NoIpWantsAContact",
                            "noip",
                            {.server = "@base", .login = "acct"},
                            "p:w d",
                            "/nic/update?hostname=my.host&myip=10.0.0.7",
                            "Authorization: Basic YWNjdDpwOncgZA==",
                            agent + " " + QuorvikContact},
        ProtocolRequestCase{"DeSecKeepsTheOtherFamily",
                            "desec",
                            {.server = "@base"},
                            "p:w d",
                            "/nic/update?hostname=my.host&myipv4=10.0.0.7&myipv6=preserve",
                            "Authorization: Basic bXkuaG9zdDpwOncgZA==",
                            agent},
        // Both families, and IPv6 alone, as each provider takes them.
        ProtocolRequestCase{"DynDns2BothFamilies",
                            "dyndns2",
                            {.server = "@base", .login = "acct"},
                            "p:w d",
                            "/nic/update?hostname=my.host&myip=10.0.0.7%2C2001%3Adb8%3A%3A7",
                            "Authorization: Basic YWNjdDpwOncgZA==",
                            agent,
                            "2001:db8::7"},
        ProtocolRequestCase{"DynDns2Ipv6Alone",
                            "dyndns2",
                            {.server = "@base", .login = "acct"},
                            "p:w d",
                            "/nic/update?hostname=my.host&myip=2001%3Adb8%3A%3A7",
                            "Authorization: Basic YWNjdDpwOncgZA==",
                            agent,
                            "2001:db8::7",
                            false},
        ProtocolRequestCase{"DynuBothFamilies",
                            "dynu",
                            {.server = "@base", .login = "acct"},
                            "p:w d",
                            "/nic/update?hostname=my.host&myip=10.0.0.7&myipv6=2001%3Adb8%3A%3A7",
                            "Authorization: Basic YWNjdDpwOncgZA==",
                            agent,
                            "2001:db8::7"},
        ProtocolRequestCase{"DeSecIpv6AloneKeepsTheIpv4Record",
                            "desec",
                            {.server = "@base"},
                            "p:w d",
                            "/nic/update?hostname=my.host&myipv6=2001%3Adb8%3A%3A7&myipv4=preserve",
                            "Authorization: Basic bXkuaG9zdDpwOncgZA==",
                            agent,
                            "2001:db8::7",
                            false},
        // One request per family: the IPv4 one goes first.
        ProtocolRequestCase{"HurricaneIpv4First",
                            "he",
                            {.server = "@base"},
                            "p:w d",
                            "/nic/update?hostname=my.host&myip=10.0.0.7",
                            "Authorization: Basic bXkuaG9zdDpwOncgZA==",
                            agent,
                            "2001:db8::7"},
        ProtocolRequestCase{"DuckDnsBothFamilies",
                            "duckdns",
                            {.server = "@base"},
                            "t0k/en",
                            "/update?domains=my.host&token=t0k%2Fen&ip=10.0.0.7&ipv6=2001%3Adb8%3A%3A7",
                            "",
                            agent,
                            "2001:db8::7"},
        ProtocolRequestCase{"DuckDnsIpv6Alone",
                            "duckdns",
                            {.server = "@base"},
                            "t0k/en",
                            "/update?domains=my.host&token=t0k%2Fen&ip=&ipv6=2001%3Adb8%3A%3A7",
                            "",
                            agent,
                            "2001:db8::7",
                            false},
        // The A record's token first; the AAAA record's own token, always with the address.
        ProtocolRequestCase{"FreeDnsIpv4First",
                            "freedns",
                            {.server = "@base", .password6 = true},
                            "t0k/en",
                            "/u/t0k%2Fen/?ip=10.0.0.7",
                            "",
                            agent,
                            "2001:db8::7",
                            true,
                            "s1x/t0k"},
        ProtocolRequestCase{"FreeDnsIpv6AloneWithItsOwnToken",
                            "freedns",
                            {.server = "@base", .password6 = true},
                            "t0k/en",
                            "/u/s1x%2Ft0k/?ip=2001%3Adb8%3A%3A7",
                            "",
                            agent,
                            "2001:db8::7",
                            false,
                            "s1x/t0k"},
        ProtocolRequestCase{"CustomUrlBothFamilies",
                            "custom",
                            {.server = "@base/set?h=%h&ip=%i&ip6=%6"},
                            "p",
                            "/set?h=my.host&ip=10.0.0.7&ip6=2001%3Adb8%3A%3A7",
                            "",
                            agent,
                            "2001:db8::7"},
    };
}

// What `c`'s protocol hands the client for a service at `base`.
inline UpdateRequest ProtocolRequest(const ProtocolRequestCase& c, const std::string& base) {
    HostSetup setup = c.setup;
    setup.protocol = c.protocol;
    if (setup.server.starts_with("@base")) {
        setup.server = base + setup.server.substr(5);
    }
    const PasswordStore::Result password{PasswordStore::State::Protected, c.password};
    FakeDebugList notes;
    const std::string host = "my.host";
    ProtocolTable table;
    return table.For(c.protocol)
        .FirstRequest(
            RequestInputs{host, setup, base, "10.0.0.7", "10.0.0.7", password, c.address6, c.ipv4, c.password6}, notes);
}

inline std::string ExpectedProtocolRequest(const ProtocolRequestCase& c, const std::string& base) {
    return "GET " + c.target + " HTTP/1.1\r\nHost: " + base.substr(base.find("://") + 3) + "\r\n" +
           (c.credentialLine.empty() ? "" : c.credentialLine + "\r\n") + c.agentLine + "\r\nConnection: close\r\n\r\n";
}

// Changes sent to a provider's API, and the request that every transport must send for each to a
// service at `base` (service.test and a port), byte for byte: the method, the caller's lines and
// the length that the client writes after them, then the body, and no line of the transport's own:
// no form type where the caller gives no type, and no "Expect: 100-continue" before a body of more
// than a MiB, which libcurl would otherwise add (and, through a secure channel, a body that takes
// many of its records).
struct PatchCase {
    const char* name;
    std::string contentType; // a header line, or empty for none
    std::string body;
};

inline std::vector<PatchCase> PatchCases() {
    return {PatchCase{"Json", "Content-Type: application/json", R"({"content":"203.0.113.7"})"},
            PatchCase{"LongBody", "Content-Type: text/plain", std::string((1 << 20) + 5000, 'x') + "\r\n\r\nend"},
            PatchCase{"EmptyBodyWithoutAType", "", ""}};
}

inline const std::string kPatchPath = "/client/v4/zones/z1/dns_records/r1";

inline HttpRequestForm PatchForm(const PatchCase& c) {
    HttpRequestForm form = HttpRequestForm::NamingQuorvik();
    form.method = platform::HttpMethod::Patch;
    form.credentialLine = "Authorization: Bearer t0k-en";
    if (!c.contentType.empty()) {
        form.lines.push_back(c.contentType);
    }
    form.body = c.body;
    return form;
}

// A request's header alone, to show where two long requests differ.
inline std::string HeaderOf(const std::string& request) {
    return request.substr(0, request.find("\r\n\r\n"));
}

inline std::string ExpectedPatchRequest(const std::string& base, const PatchCase& c) {
    return "PATCH " + kPatchPath + " HTTP/1.1\r\nHost: " + base.substr(base.find("://") + 3) +
           "\r\nAuthorization: Bearer t0k-en\r\nUser-Agent: Quorvik/" + QuorvikVersion + "\r\nConnection: close\r\n" +
           (c.contentType.empty() ? "" : c.contentType + "\r\n") + "Content-Length: " + std::to_string(c.body.size()) +
           "\r\n\r\n" + c.body;
}

// A host in a Cloudflare zone updated twice through the protocol itself, against a stand-in of
// the API at `base` (service.test and a port): the zone and record look-ups and the change, then,
// with the ids kept, the change alone. The replies, and the requests that every transport must
// send for them, byte for byte.
inline const std::string kCloudflareZoneId = "023e105f4ecef8ad9ca31a8372d0c353";
inline const std::string kCloudflareRecordId = "372e67954025e0ba6aaa6d586b9e0b59";

inline std::string CloudflareRecord(const std::string& content) {
    return R"({"id":")" + kCloudflareRecordId + R"(","type":"A","name":"home.example.com","content":")" + content +
           R"(","proxied":false,"ttl":300,"comment":"kept"})";
}

inline std::vector<ScriptedReply> CloudflareReplies() {
    const auto ok = [](const std::string& result) {
        return ScriptedReply::Http(200, "OK", R"({"success":true,"errors":[],"messages":[],"result":)" + result + "}");
    };
    return {ok(R"([{"id":")" + kCloudflareZoneId + R"(","name":"example.com"}])"),
            ok("[" + CloudflareRecord("198.51.100.1") + "]"), ok(CloudflareRecord("203.0.113.7")),
            ok(CloudflareRecord("203.0.113.8"))};
}

inline std::vector<std::string> ExpectedCloudflareRequests(const std::string& base) {
    const std::string lines = "Host: " + base.substr(base.find("://") + 3) +
                              "\r\nAuthorization: Bearer t0k-en_1\r\nUser-Agent: Quorvik/" + QuorvikVersion +
                              "\r\nConnection: close\r\n";
    const std::string records = "/client/v4/zones/" + kCloudflareZoneId + "/dns_records";
    const auto patch = [&](const std::string& address) {
        const std::string body = R"({"content":")" + address + "\"}";
        return "PATCH " + records + "/" + kCloudflareRecordId + " HTTP/1.1\r\n" + lines +
               "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    return {"GET /client/v4/zones?name=example.com HTTP/1.1\r\n" + lines + "\r\n",
            "GET " + records + "?type=A&name=home.example.com HTTP/1.1\r\n" + lines + "\r\n", patch("203.0.113.7"),
            patch("203.0.113.8")};
}

// Runs one update of home.example.com for `address` through `run(url, form)`, which sends a
// request and waits for its event, recorded in `events` with the reply it carried in `lastReply`;
// returns the outcome's Debug line.
template <typename Run>
std::string RunCloudflareUpdate(CloudflareProtocol& protocol, const std::vector<std::string>& events,
                                const HttpClientReply& lastReply, const std::string& base, const std::string& address,
                                Run run) {
    const HostSetup setup{"cloudflare", base, "", ""};
    const PasswordStore::Result token{PasswordStore::State::Clear, "t0k-en_1"};
    FakeDebugList notes;
    const platform::SystemUtcClock clock;
    UpdateRequest request =
        protocol.FirstRequest(RequestInputs{"home.example.com", setup, base, address, address, token}, notes);
    for (int step = 0; step < 4; ++step) {
        run(request.url, std::move(request.form));
        const HttpEnding ending =
            !events.empty() && events.back().starts_with("Success:") ? HttpEnding::Success : HttpEnding::Failure;
        UpdateOutcome outcome = protocol.Read(ReplyInputs{ending, lastReply, address, address, clock});
        if (auto* next = std::get_if<outcome::NextRequest>(&outcome)) {
            request = std::move(next->request);
            continue;
        }
        if (const auto* confirmed = std::get_if<outcome::Confirmed>(&outcome)) {
            return confirmed->line;
        }
        return "not confirmed";
    }
    return "too many requests";
}

// One way a service may answer, and the HTTP client's events over a real transport that it
// leads to ("Success:" with the client's body): the same rows for every transport, so that the
// Linux and the Windows builds end each exchange alike.
struct TransportReplyCase {
    const char* name;
    ScriptedReply reply;
    std::vector<std::string> events;

    friend void PrintTo(const TransportReplyCase& c, std::ostream* os) { *os << c.name; }
};

inline std::vector<TransportReplyCase> TransportReplyCases() {
    using Then = ScriptedReply::Then;
    return {
        TransportReplyCase{
            "HtmlBody", ScriptedReply::Http(200, "OK", "<html>1015</html>"), {"Success:<html>1015</html>"}},
        TransportReplyCase{"EmptyBody", ScriptedReply::Http(200, "OK", ""), {"Success:"}},
        TransportReplyCase{
            "ChunkedBody",
            {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\ngood \r\n8\r\n10.0.0.7\r\n0\r\n\r\n",
             Then::Hold},
            {"Success:good 10.0.0.7"}},
        TransportReplyCase{"Status404", ScriptedReply::Http(404, "Not Found", "gone"), {"Failure"}},
        TransportReplyCase{
            "Status401", ScriptedReply::Http(401, "Unauthorized", ""), {"Failure", "AuthenticationNeeded"}},
        TransportReplyCase{"Status500", ScriptedReply::Http(500, "Server Error", ""), {"Failure"}},
        TransportReplyCase{"NotModifiedWithoutLocation", ScriptedReply::Http(304, "Not Modified", ""), {"Failure"}},
        // An answer that is not HTTP counts as status 0, a success, with the body after its first
        // empty line. A status line that begins with "HTTP/" but holds no code keeps nothing of the
        // reply, so its body stays empty (libcurl refuses it before it keeps any).
        TransportReplyCase{"GarbageStatusLine", {"SPAM \x01\x7f garbage\r\n\r\n1015", Then::Close}, {"Success:1015"}},
        TransportReplyCase{"GarbageWithHeaderLines",
                           {"SPAM\nX: y\n\n<b>1015</b>\n\nmore", Then::Close},
                           {"Success:<b>1015</b>\n\nmore"}},
        // The first line's second field is the status, whatever its first field says.
        TransportReplyCase{"OtherFirstFieldStatus404", {"XYZ 404 Nope\r\n\r\n1015", Then::Close}, {"Failure"}},
        TransportReplyCase{"OtherFirstFieldStatus200", {"XYZ 200 Fine\nX: y\n\n1015", Then::Close}, {"Success:1015"}},
        TransportReplyCase{"GarbageWithoutAnEmptyLine", {"SPAM\r\n1015", Then::Close}, {"Success:"}},
        TransportReplyCase{"StatusNotANumber", {"HTTP/1.0 abc\r\n\r\n1015", Then::Close}, {"Success:"}},
        TransportReplyCase{"StatusTwoDigits", {"HTTP/1.0 20 OK\r\n\r\n1015", Then::Close}, {"Success:"}},
        TransportReplyCase{"NoHeaderAtAll", {"1015", Then::Close}, {"Success:"}},
        TransportReplyCase{"EmptyReply", {"", Then::Close}, {"Failure"}},
        TransportReplyCase{"ResetBeforeReply", {"", Then::Reset}, {"Failure"}},
        TransportReplyCase{"ResetInsideBody", {"HTTP/1.0 200 OK\r\n\r\n10", Then::Reset}, {"Failure"}},
        TransportReplyCase{
            "CutShort", {"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n1015", Then::Close}, {"Failure"}},
        TransportReplyCase{"NeverAnswers", {"", Then::Hold}, {"Failure"}}};
}

// A secure server whose certificate does not hold for the service's name, or that speaks only an
// old protocol: every transport ends there as a failed connection, with nothing of the request
// sent, and tells a refused certificate apart from a handshake that failed.
struct BadTlsServerCase {
    const char* name;
    TlsCertificate certificate;
    platform::HttpTransportResult result;
    platform::CertificateFault fault; // why the certificate was refused, as the system tells

    friend void PrintTo(const BadTlsServerCase& c, std::ostream* os) { *os << c.name; }
};

inline std::vector<BadTlsServerCase> BadTlsServerCases() {
    using Result = platform::HttpTransportResult;
    using Fault = platform::CertificateFault;
    return {BadTlsServerCase{"Untrusted", TlsCertificate::Untrusted, Result::CertificateRefused, Fault::Untrusted},
            BadTlsServerCase{"Expired", TlsCertificate::Expired, Result::CertificateRefused, Fault::Expired},
            BadTlsServerCase{"WrongName", TlsCertificate::WrongName, Result::CertificateRefused, Fault::OtherName},
            BadTlsServerCase{"Tls10Only", TlsCertificate::Tls10Only, Result::ConnectFailed, Fault::None}};
}

// A busy service's reply after an interim one: every transport hands on the final reply's
// Retry-After and Date values, blanks around them removed, whatever the case of their names, and
// none of the interim reply's.
inline const ScriptedReply kRetryAfterReply{"HTTP/1.1 100 Continue\r\nRetry-After: 999\r\n\r\n"
                                            "HTTP/1.1 503 Service Unavailable\r\n"
                                            "retry-after:  120 \r\n"
                                            "DATE: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
                                            "Content-Length: 4\r\n\r\nbusy",
                                            ScriptedReply::Then::Hold};
inline const std::string kRetryAfterValue = "120";
inline const std::string kRetryAfterDate = "Sun, 06 Nov 1994 08:49:37 GMT";

// "https://<name>:<port>" at the TLS front's port before the server, or an address that cannot
// be reached when the front does not answer.
inline std::string SecureBase(const ScriptedHttpServer& server, TlsCertificate certificate = TlsCertificate::Trusted,
                              const std::string& name = "service.test") {
    const std::optional<int> port = TlsFrontPort(certificate, server.Port());
    return port ? "https://" + name + ":" + std::to_string(*port) : "https://unreachable.invalid";
}

// A secure server named by its address (https://127.0.0.1) or by a name, and whether its
// certificate holds there: an address matches only a certificate's IP address entry, never a DNS
// name written like one, and an IP address entry matches no name (as libcurl has it).
struct AddressCertificateCase {
    const char* name;
    TlsCertificate certificate;
    const char* host;
    bool holds;

    friend void PrintTo(const AddressCertificateCase& c, std::ostream* os) { *os << c.name; }
};

inline std::vector<AddressCertificateCase> AddressCertificateCases() {
    return {AddressCertificateCase{"AddressEntryForTheAddress", TlsCertificate::Address, "127.0.0.1", true},
            AddressCertificateCase{"DnsNameLikeTheAddress", TlsCertificate::AddressAsName, "127.0.0.1", false},
            AddressCertificateCase{"OnlyNamesForTheAddress", TlsCertificate::Trusted, "127.0.0.1", false},
            AddressCertificateCase{"AddressEntryForAName", TlsCertificate::Address, "service.test", false}};
}

inline constexpr const char* kNoTlsFront = "needs the TLS front of tests/support/tls/test-authority.py (root)";

} // namespace quorvik::test
