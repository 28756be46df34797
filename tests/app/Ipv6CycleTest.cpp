// What a host with an "ipv6" key is sent, when it is due for each family, and what a confirmation
// of one family writes; each path runs twice, with a second address after the first.
#include "MainWindowFixture.h"
#include "address/IpAddress.h"

#include <gmock/gmock.h>

#include <chrono>
#include <ostream>

namespace quorvik::test {
namespace {

using platform::HttpTransportResult;
using platform::InterfaceIpv6Address;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

// The text must be a valid address, since the parse result is used without a check. The address is
// marked up and stable, so that a test which sees it passed over knows the reason lies elsewhere.
InterfaceIpv6Address Usable(const std::string& text) {
    InterfaceIpv6Address address;
    address.address = IpAddress::Parse(text)->Octets();
    address.up = true;
    address.stable = true;
    return address;
}

class Ipv6Cycle : public MainWindowFixture {
protected:
    // The keys go at the end of the [alpha] section, so they may be several lines, each ended by a
    // newline. Addresses set before this call are there when the window starts.
    void StartWith(const std::string& alpha) {
        WriteSettings("[config]\nconnection=1\n[alpha]\npassword=pw\n" + alpha);
        Start();
    }
    // The machine's IPv6 address, told as the system tells of a change ("" for none).
    void SetAddress6(const std::string& text) {
        // Replaces the whole list, so the machine has at most one IPv6 address after this call.
        hostAddresses.interfaces6.clear();
        if (!text.empty()) {
            hostAddresses.interfaces6.push_back(Usable(text));
        }
        // Before Start there is no window to tell. Afterwards the announcement is acted on at
        // once, which is why tests expect a request straight after this call, without a Tick.
        if (window) {
            changes.Announce({.interfaces = true});
        }
    }
    void Answer(const std::string& body, int status = 200) {
        ASSERT_TRUE(http.Reply(HttpTransportResult::Replied, status, body));
    }
    std::size_t Sent() const { return http.requests.size(); }
    // Needs at least one request, as back() on an empty vector is undefined; tests check the count
    // or emptiness first.
    const std::string& LastUrl() const { return http.requests.back().url; }
    const Lines& Debug() const { return controls.lstDebug.lines; }
    // Counts the debug lines that contain the text anywhere, which lets a test prove that a
    // message came once and was not repeated at later ticks.
    int Count(const std::string& part) const {
        return static_cast<int>(std::count_if(Debug().begin(), Debug().end(),
                                              [&](const std::string& line) { return line.find(part) != line.npos; }));
    }
    // The text last handed to the tray, not the current state: after a confirmation a Tick must
    // pass before the new tip can be read here.
    std::string TrayTip() const {
        return trayShell.calls.empty() ? "" : std::string(trayShell.calls.back().data.szTip);
    }
    // Advances the timers in milliseconds. Minutes and hours convert to seconds without a cast, so
    // callers may pass 29min or 2h.
    void Wait(std::chrono::seconds span) { timers.Advance(std::chrono::milliseconds(span).count()); }
};

constexpr const char* kDynDns2 = "protocol=dyndns2\nserver=https://members.test\n";

TEST_F(Ipv6Cycle, BothFamiliesGoInOneRequestAndEachChangeSendsAgain) {
    SetAddress("192.0.2.7");
    SetAddress6("2001:db8:1::7");
    StartWith(std::string(kDynDns2) + "ipv6=yes\n");
    Tick();
    ASSERT_EQ(Sent(), 1u);
    // Both addresses share the one myip value, joined by a comma. The comma is encoded as %2C and
    // each colon as %3A.
    EXPECT_EQ(LastUrl(), "https://members.test/nic/update?hostname=alpha&myip=192.0.2.7%2C2001%3Adb8%3A1%3A%3A7");
    // The reply names the IPv4 address alone, yet it confirms the request as a whole, so pointsto
    // and pointsto6 are both written.
    Answer("good 192.0.2.7");
    EXPECT_THAT(Debug(), ElementsAre("Updating Host: \"alpha\"", "   Sending IPv6: 2001:db8:1::7",
                                     "   Host points to: 192.0.2.7 and 2001:db8:1::7"));
    EXPECT_EQ(Read("alpha", "pointsto"), "192.0.2.7");
    EXPECT_EQ(Read("alpha", "pointsto6"), "2001:db8:1::7");
    EXPECT_EQ(Read("alpha", "lasttried6"), "2001:db8:1::7");
    Tick(); // writes the tip, whose count of hosts not up to date went with the confirmation
    EXPECT_EQ(TrayTip(), "192.0.2.7 2001:db8:1::7");
    controls.lstStatusHosts.UserSelect("alpha");
    EXPECT_EQ(controls.txtPointsTo.Text(), "192.0.2.7 2001:db8:1::7");
    EXPECT_EQ(controls.imgStatus.picture, platform::Picture::TrafficLightGreen);
    Wait(5s);
    EXPECT_EQ(Sent(), 1u) << "up to date in both families";

    // A new IPv6 prefix alone makes the host due, and so does a new IPv4 address alone.
    SetAddress6("2001:db8:2::7");
    ASSERT_EQ(Sent(), 2u);
    // A failure, so pointsto6 keeps the old prefix while the machine has the new one. That
    // difference turns the light red, although the IPv4 address still matches.
    ASSERT_TRUE(http.Reply(HttpTransportResult::Replied, 200, "911"));
    Tick();
    EXPECT_EQ(controls.imgStatus.picture, platform::Picture::TrafficLightRed) << "the AAAA record is out of date";
    // Sends without sitting out the wait that the failure began; the cycle itself would hold back.
    window->cmdUpdateClick();
    ASSERT_EQ(Sent(), 3u);
    EXPECT_THAT(LastUrl(), HasSubstr("myip=192.0.2.7%2C2001%3Adb8%3A2%3A%3A7"));
    // An answer of "nochg" confirms as "good" does: the new prefix is stored, though the provider
    // says that nothing changed.
    Answer("nochg 192.0.2.7,2001:db8:2::7");
    EXPECT_EQ(Read("alpha", "pointsto6"), "2001:db8:2::7");
    SetAddress("192.0.2.8");
    // A new IPv4 address is given two seconds of timer time to be noticed, where the IPv6 change
    // above was answered at once.
    Wait(2s);
    ASSERT_EQ(Sent(), 4u);
    EXPECT_THAT(LastUrl(), HasSubstr("myip=192.0.2.8%2C2001%3Adb8%3A2%3A%3A7"));
    Answer("good 192.0.2.8");
    EXPECT_EQ(Read("alpha", "pointsto"), "192.0.2.8");
    Wait(5s);
    EXPECT_EQ(Sent(), 4u);
    EXPECT_EQ(controls.txtPointsTo.Text(), "192.0.2.8 2001:db8:2::7");
    EXPECT_EQ(controls.imgStatus.picture, platform::Picture::TrafficLightGreen);
}

TEST_F(Ipv6Cycle, IpvSixAloneWritesOnlyItsOwnKeys) {
    SetAddress("192.0.2.7");
    SetAddress6("2001:db8:1::7");
    StartWith(std::string(kDynDns2) + "ipv6=only\n");
    Tick();
    for (const char* next : {"2001:db8:2::7", "2001:db8:3::7"}) {
        ASSERT_FALSE(http.requests.empty());
        EXPECT_THAT(LastUrl(), HasSubstr("&myip=2001%3Adb8%3A"));
        EXPECT_THAT(LastUrl(), Not(HasSubstr("192.0.2.7")));
        Answer("good");
        EXPECT_EQ(Debug().back(), "   Host points to: " + Read("alpha", "pointsto6"));
        // A confirmation writes the keys of the family that was sent. Filling in the IPv4 ones
        // here would claim something the provider was never told.
        EXPECT_EQ(Read("alpha", "pointsto"), "<none>");
        EXPECT_EQ(Read("alpha", "lasttried"), "<none>");
        EXPECT_EQ(Read("alpha", "lasttried6"), Read("alpha", "pointsto6"));
        controls.lstStatusHosts.UserSelect("alpha");
        EXPECT_EQ(controls.txtPointsTo.Text(), Read("alpha", "pointsto6"));
        EXPECT_EQ(controls.imgStatus.picture, platform::Picture::TrafficLightGreen);
        // A new IPv4 address means nothing to it.
        SetAddress(std::string("192.0.2.") + next[9]);
        const std::size_t before = Sent();
        Wait(3s);
        EXPECT_EQ(Sent(), before);
        SetAddress6(next);
        EXPECT_EQ(Sent(), before + 1);
    }
}

TEST_F(Ipv6Cycle, AnUnknownIpv6AddressIsLeftOutUntilOneIsKnown) {
    SetAddress("192.0.2.7");
    StartWith(std::string(kDynDns2) + "ipv6=yes\n");
    Tick();
    ASSERT_EQ(Sent(), 1u);
    // With one address known, myip holds it alone, with no comma left over for the missing one.
    EXPECT_EQ(LastUrl(), "https://members.test/nic/update?hostname=alpha&myip=192.0.2.7");
    Answer("good");
    EXPECT_THAT(Debug(), ElementsAre("Updating Host: \"alpha\"",
                                     "   IPv6 Left Out: none is known, so the provider keeps the record it has",
                                     "   Host points to: 192.0.2.7"));
    EXPECT_EQ(Read("alpha", "pointsto6"), "<none>");
    Tick(); // writes the tip, whose count of hosts not up to date went with the confirmation
    EXPECT_EQ(TrayTip(), "192.0.2.7");
    Wait(3s);
    EXPECT_EQ(Sent(), 1u) << "a family that is not known is not out of date";
    // The IPv4 address is still confirmed, so the IPv6 address becoming known is by itself enough
    // to make the host due.
    SetAddress6("2001:db8:1::7");
    ASSERT_EQ(Sent(), 2u);
    EXPECT_THAT(LastUrl(), HasSubstr("myip=192.0.2.7%2C2001%3Adb8%3A1%3A%3A7"));
    Answer("good");
    EXPECT_EQ(Read("alpha", "pointsto6"), "2001:db8:1::7");
}

TEST_F(Ipv6Cycle, IpvSixAloneWithoutAnAddressWaitsAndSaysSoOnce) {
    SetAddress("192.0.2.7");
    StartWith(std::string(kDynDns2) + "ipv6=only\n");
    // Several ticks pass, and the log must still hold a single waiting line: the reason is told
    // once and not at each tick.
    Wait(3s);
    EXPECT_EQ(Sent(), 0u);
    EXPECT_THAT(Debug(), ElementsAre("Waiting To Update Host: \"alpha\" (no global IPv6 address is known)"));
    // The button has no address to send either.
    controls.lstStatusHosts.UserSelect("alpha");
    controls.cmdUpdate.Click();
    EXPECT_EQ(Sent(), 0u);
    EXPECT_EQ(Debug().back(), "   Waiting For An IPv6 Address: none is known");
    // The arrival of an address is enough: the earlier waiting and the fruitless click leave no
    // retry wait that would delay this request.
    SetAddress6("2001:db8:1::7");
    EXPECT_EQ(Sent(), 1u);
}

// Both families were in the failed request, yet there is one wait for the host, not one for each
// family.
TEST_F(Ipv6Cycle, AFailureWaitsForTheHostAsForAnIpv4One) {
    SetAddress("192.0.2.7");
    SetAddress6("2001:db8:1::7");
    StartWith(std::string(kDynDns2) + "ipv6=yes\n");
    Tick();
    for (int attempt = 0; attempt < 2; ++attempt) {
        ASSERT_EQ(Sent(), 1u + attempt);
        Answer("911");
        EXPECT_EQ(Read("alpha", "pointsto6"), "<none>");
        Wait(29min);
        EXPECT_EQ(Sent(), 1u + attempt) << "the answered failure's first wait";
        // Together with the 29 minutes above, the first pass lasts 30 min 1 s and the second 60
        // min 1 s. So the first retry has gone out by the one and the second by the other, while
        // neither comes within 29 minutes.
        Wait(61s + std::chrono::minutes(30 * attempt));
    }
    EXPECT_EQ(Sent(), 3u);
}

// Only a global address is sent: a dial-up link's unique-local or link-local address is none.
TEST_F(Ipv6Cycle, ADialupLinksAddressThatIsNotGlobalIsNeverSent) {
    // With connection=0 the IPv4 address comes from the dial-up link's reports, so SetAddress is
    // not used here.
    dialup.reports.assign(8, std::string("192.0.2.7"));
    // Unique-local and link-local in turn. Both are up and stable, so their scope is what rules
    // them out. They are added directly because SetAddress6 would clear the first when given the
    // second, and would not mark them as dial-up.
    for (const char* local : {"fd00::9", "fe80::9"}) {
        InterfaceIpv6Address link = Usable(local);
        link.dialup = true;
        hostAddresses.interfaces6.push_back(link);
    }
    WriteSettings("[config]\nconnection=0\n[alpha]\npassword=pw\n" + std::string(kDynDns2) + "ipv6=yes\n");
    Start();
    Wait(2s);
    ASSERT_EQ(Sent(), 1u);
    EXPECT_EQ(LastUrl(), "https://members.test/nic/update?hostname=alpha&myip=192.0.2.7");
    Answer("good");
    // The two unusable addresses give one message, the same as for a machine with no IPv6 address.
    EXPECT_EQ(Count("IPv6 Left Out: none is known"), 1);
    EXPECT_EQ(Read("alpha", "pointsto6"), "<none>");
}

// A host sent IPv6 alone goes whatever its IPv4 address is, and so does its refresh: twice, each
// a day after the last confirmation.
TEST_F(Ipv6Cycle, IpvSixAloneIsSentAndRefreshedBehindAPrivateIpv4Address) {
    // A private IPv4 address, which must not hold back a host that never sends it.
    SetAddress("10.0.0.7");
    SetAddress6("2001:db8:1::7");
    StartWith("protocol=desec\nipv6=only\nrefresh=1\n");
    Tick();
    // The first request goes because the host is not yet confirmed. The second and third carry the
    // same address again and go because the refresh has fallen due.
    for (std::size_t sent = 1; sent <= 3; ++sent) {
        ASSERT_EQ(Sent(), sent);
        EXPECT_EQ(LastUrl(),
                  "https://update.dedyn.io/nic/update?hostname=alpha&myipv6=2001%3Adb8%3A1%3A%3A7&myipv4=preserve");
        Answer("good");
        // Moves the clock to a second short of a day, so that the refresh falls due with the Tick
        // that follows and not before.
        timers.utcAtStart += std::chrono::hours(24) - 1s;
        Tick();
    }
    EXPECT_EQ(Count("Waiting To Update Host"), 0);
}

// One protocol with the exact URL expected of it. The test also searches the keys for "duckdns"
// and "only" to choose the reply and the expected result, so neither word may turn up in a case's
// keys for another reason.
struct FamilyCase {
    const char* name;
    std::string keys;
    std::string address6; // the machine's ("" for none)
    std::string url;
    friend void PrintTo(const FamilyCase& c, std::ostream* os) { *os << c.name; }
};

// Adds the parameter to the fixture, so the cases use the same start, address and answer helpers
// as the plain tests.
class Ipv6Request : public Ipv6Cycle, public ::testing::WithParamInterface<FamilyCase> {};

// What each protocol sends for IPv4 192.0.2.7 and the IPv6 address, as its provider documents it;
// a confirmation then stores both, twice in a row.
TEST_P(Ipv6Request, CarriesTheFamiliesAsTheProviderTakesThem) {
    SetAddress("192.0.2.7");
    SetAddress6(GetParam().address6);
    StartWith(GetParam().keys);
    Tick();
    ASSERT_EQ(Sent(), 1u);
    EXPECT_EQ(LastUrl(), GetParam().url);
    // DuckDNS confirms with "OK"; the other protocols in the table are answered with "good".
    const bool duck = GetParam().keys.find("duckdns") != std::string::npos;
    Answer(duck ? "OK" : "good");
    // An address that was not sent must not be stored: without one the key stays unwritten, even
    // though the reply confirmed the request.
    EXPECT_EQ(Read("alpha", "pointsto6"), GetParam().address6.empty() ? "<none>" : GetParam().address6);
    EXPECT_EQ(Read("alpha", "pointsto"), GetParam().keys.find("only") != std::string::npos ? "<none>" : "192.0.2.7");
}

// A missing family is treated in different ways: Dynu's parameter is dropped, while deSEC is sent
// "preserve" for it. In a custom server text %h is the host, %i the IPv4 and %6 the IPv6 address;
// with ipv6=only the %i becomes empty, giving "a=&b=2001%3Adb8%3A%3A7".
INSTANTIATE_TEST_SUITE_P(
    Protocols, Ipv6Request,
    ::testing::Values(
        FamilyCase{"NoIp", "protocol=noip\nipv6=yes\n", "2001:db8::7",
                   "https://dynupdate.no-ip.com/nic/update?hostname=alpha&myip=192.0.2.7&myipv6=2001%3Adb8%3A%3A7"},
        FamilyCase{"Dynu", "protocol=dynu\nipv6=yes\n", "2001:db8::7",
                   "https://api.dynu.com/nic/update?hostname=alpha&myip=192.0.2.7&myipv6=2001%3Adb8%3A%3A7"},
        FamilyCase{"DynuWithoutIpv6", "protocol=dynu\nipv6=yes\n", "",
                   "https://api.dynu.com/nic/update?hostname=alpha&myip=192.0.2.7"},
        FamilyCase{"DeSec", "protocol=desec\nipv6=yes\n", "2001:db8::7",
                   "https://update.dedyn.io/nic/update?hostname=alpha&myipv4=192.0.2.7&myipv6=2001%3Adb8%3A%3A7"},
        // Left out, deSEC would delete the record of the family.
        FamilyCase{"DeSecWithoutIpv6", "protocol=desec\nipv6=yes\n", "",
                   "https://update.dedyn.io/nic/update?hostname=alpha&myipv4=192.0.2.7&myipv6=preserve"},
        FamilyCase{"DeSecIpv6Alone", "protocol=desec\nipv6=only\n", "2001:db8::7",
                   "https://update.dedyn.io/nic/update?hostname=alpha&myipv6=2001%3Adb8%3A%3A7&myipv4=preserve"},
        FamilyCase{"HurricaneIpv6Alone", "protocol=he\nipv6=only\n", "2001:db8::7",
                   "https://dyn.dns.he.net/nic/update?hostname=alpha&myip=2001%3Adb8%3A%3A7"},
        FamilyCase{"NsUpdateIpv6Alone", "protocol=nsupdate\nipv6=only\n", "2001:db8::7",
                   "https://ipv6.nsupdate.info/nic/update?hostname=alpha&myip=2001%3Adb8%3A%3A7"},
        FamilyCase{"DuckDns", "protocol=duckdns\nipv6=yes\n", "2001:db8::7",
                   "https://www.duckdns.org/update?domains=alpha&token=pw&ip=192.0.2.7&ipv6=2001%3Adb8%3A%3A7"},
        FamilyCase{"Custom", "protocol=custom\nipv6=yes\nserver=https://dyn.test/u?h=%h&a=%i&b=%6\n", "2001:db8::7",
                   "https://dyn.test/u?h=alpha&a=192.0.2.7&b=2001%3Adb8%3A%3A7"},
        FamilyCase{"CustomIpv6Alone", "protocol=custom\nipv6=only\nserver=https://dyn.test/u?h=%h&a=%i&b=%6\n",
                   "2001:db8::7", "https://dyn.test/u?h=alpha&a=&b=2001%3Adb8%3A%3A7"}),
    [](const auto& info) { return std::string(info.param.name); });

// A provider with one server, or one key, for each family: the IPv4 request first, then the IPv6
// one once the first is confirmed; the exchange ends with the second reply.
TEST_F(Ipv6Cycle, OneFamilyPerRequestSendsTwoRequestsInOneExchange) {
    SetAddress("192.0.2.7");
    SetAddress6("2001:db8:1::7");
    StartWith("protocol=nsupdate\nipv6=yes\n");
    Tick();
    ASSERT_EQ(Sent(), 1u);
    EXPECT_EQ(LastUrl(), "https://ipv4.nsupdate.info/nic/update?hostname=alpha&myip=192.0.2.7");
    Answer("good 192.0.2.7");
    // The second request leaves from within the first one's reply, with no Tick between. The host
    // stays busy until that one is answered too, so no other update can come in between.
    ASSERT_EQ(Sent(), 2u);
    EXPECT_EQ(LastUrl(), "https://ipv6.nsupdate.info/nic/update?hostname=alpha&myip=2001%3Adb8%3A1%3A%3A7");
    EXPECT_EQ(http.requests[1].headerLines[1], http.requests[0].headerLines[1]) << "the same credentials";
    EXPECT_TRUE(window->Update.UpdateBusy);
    Answer("good 2001:db8:1::7");
    EXPECT_FALSE(window->Update.UpdateBusy);
    EXPECT_EQ(Debug().back(), "   Host points to: 192.0.2.7 and 2001:db8:1::7");
    EXPECT_EQ(Read("alpha", "pointsto6"), "2001:db8:1::7");

    // The IPv6 request's failure settles nothing; the next try sends both again.
    SetAddress6("2001:db8:2::7");
    // The IPv6 address alone has changed, yet the exchange starts with the IPv4 request again.
    ASSERT_EQ(Sent(), 3u);
    Answer("good");
    ASSERT_EQ(Sent(), 4u);
    Answer("911");
    EXPECT_FALSE(window->Update.UpdateBusy);
    EXPECT_EQ(Debug().back(), "   Failure: 911");
    // The first half was confirmed and the second failed, so the old IPv6 address stays stored and
    // the host remains due.
    EXPECT_EQ(Read("alpha", "pointsto6"), "2001:db8:1::7");
    // An IPv4 request's failure sends no IPv6 one.
    Wait(31min);
    // The retry starts over with the IPv4 request; it does not resume at the half that failed.
    ASSERT_EQ(Sent(), 5u);
    Answer("911");
    Wait(2s);
    EXPECT_EQ(Sent(), 5u);
    EXPECT_FALSE(window->Update.UpdateBusy);
}

// Cloudflare: the A record's look-up and change, then the AAAA record's in the same exchange; at
// the next change of the IPv6 address alone the AAAA record's change alone, its ids kept.
TEST_F(Ipv6Cycle, CloudflareChangesTheARecordAndThenTheAaaaRecord) {
    const std::string zone = "023e105f4ecef8ad9ca31a8372d0c353";
    // Wraps a result in the JSON frame of a successful Cloudflare reply. The result must be JSON
    // already: an object for one record, or a list for a look-up.
    const auto envelope = [](const std::string& result) {
        return R"({"result":)" + result + R"(,"success":true,"errors":[],"messages":[]})";
    };
    // Builds one DNS record as JSON. The same shape serves as an item of a look-up's list and,
    // alone, as the reply to a change.
    const auto record = [](const std::string& id, const std::string& type, const std::string& content) {
        return R"({"id":")" + id + R"(","type":")" + type + R"(","name":"home.example.com","content":")" + content +
               R"(","proxied":false,"ttl":1})";
    };
    const std::string idA(32, 'a');
    const std::string id6(32, 'b');
    const std::string api = "https://api.test/client/v4/zones";
    SetAddress("192.0.2.7");
    SetAddress6("2001:db8:1::7");
    WriteSettings("[config]\nconnection=1\n[home.example.com]\npassword=tok-0123456789\nprotocol=cloudflare\n"
                  "server=api.test\nipv6=yes\n");
    Start();
    Tick();
    // The replies follow a fixed order: the zone look-up, the A record's look-up and change, then
    // the AAAA record's look-up and change. Each answer brings out the next request, so five have
    // been sent after four replies.
    Answer(envelope(R"([{"id":")" + zone + R"(","name":"example.com"}])"));
    Answer(envelope("[" + record(idA, "A", "198.51.100.1") + "]"));
    Answer(envelope(record(idA, "A", "192.0.2.7")));
    Answer(envelope("[" + record(id6, "AAAA", "2001:db8::1") + "]"));
    ASSERT_EQ(Sent(), 5u);
    EXPECT_EQ(http.requests[3].url, api + "/" + zone + "/dns_records?type=AAAA&name=home.example.com");
    EXPECT_EQ(http.requests[4].url, api + "/" + zone + "/dns_records/" + id6);
    // The change carries the content alone, so the record's other settings, such as ttl and
    // proxied, are not part of the request.
    EXPECT_EQ(http.requests[4].body, R"({"content":"2001:db8:1::7"})");
    Answer(envelope(record(id6, "AAAA", "2001:db8:1::7")));
    EXPECT_EQ(Debug().back(), "   Host points to: 192.0.2.7 and 2001:db8:1::7");
    EXPECT_EQ(Read("home.example.com", "pointsto"), "192.0.2.7");
    EXPECT_EQ(Read("home.example.com", "pointsto6"), "2001:db8:1::7");
    EXPECT_FALSE(window->Update.UpdateBusy);

    // The A record is asked again only for its change (unchanged, so the API answers as before).
    Wait(3s);
    SetAddress6("2001:db8:2::7");
    // Goes straight to the A record's id: neither the zone nor the record is looked up again. This
    // exchange takes two requests where the first took five.
    ASSERT_EQ(Sent(), 6u);
    EXPECT_EQ(http.requests[5].url, api + "/" + zone + "/dns_records/" + idA);
    Answer(envelope(record(idA, "A", "192.0.2.7")));
    ASSERT_EQ(Sent(), 7u);
    EXPECT_EQ(http.requests[6].url, api + "/" + zone + "/dns_records/" + id6);
    EXPECT_EQ(http.requests[6].body, R"({"content":"2001:db8:2::7"})");
    Answer(envelope(record(id6, "AAAA", "2001:db8:2::7")));
    EXPECT_EQ(Read("home.example.com", "pointsto6"), "2001:db8:2::7");
    // Looks for the digits of the token, not the whole of it, so a log line with the token cut
    // short at the front would be caught as well.
    for (const std::string& line : Debug()) {
        EXPECT_EQ(line.find("0123456789"), std::string::npos) << line;
    }
}

// FreeDNS: the A record's token, then the AAAA record's own, "password6", here stored protected
// ("six"); the exchange ends with the second reply, whose failure settles nothing.
constexpr const char* kFreeDns = "protocol=freedns\npassword6=qvk1:sealed[quorvik-password-v1]736978\n";
// The expected URLs continue with the token and "/?ip=", so a token is part of the path and shows
// which record a request is for.
const std::string kAfraid = "https://sync.afraid.org/u/";

TEST_F(Ipv6Cycle, FreeDnsUpdatesTheARecordThenTheAaaaRecordEachByItsOwnToken) {
    SetAddress("192.0.2.7");
    SetAddress6("2001:db8:1::7");
    StartWith(std::string(kFreeDns) + "ipv6=yes\n");
    Tick();
    ASSERT_EQ(Sent(), 1u);
    EXPECT_EQ(LastUrl(), kAfraid + "pw/?ip=192.0.2.7");
    // FreeDNS answers in a sentence that names the address. That address must be the one sent, as
    // the mismatched reply further down shows.
    Answer("Updated 1 host(s) alpha to 192.0.2.7 in 0.2 seconds");
    ASSERT_EQ(Sent(), 2u);
    EXPECT_EQ(LastUrl(), kAfraid + "six/?ip=2001%3Adb8%3A1%3A%3A7");
    EXPECT_TRUE(window->Update.UpdateBusy);
    Answer("Updated 1 host(s) alpha to 2001:db8:1::7 in 0.2 seconds");
    EXPECT_FALSE(window->Update.UpdateBusy);
    EXPECT_EQ(Debug().back(), "   Host points to: 192.0.2.7 and 2001:db8:1::7");
    EXPECT_EQ(Read("alpha", "pointsto"), "192.0.2.7");
    EXPECT_EQ(Read("alpha", "pointsto6"), "2001:db8:1::7");

    // A new prefix: both again, and the AAAA record's failure leaves its key as it was.
    SetAddress6("2001:db8:2::7");
    ASSERT_EQ(Sent(), 3u);
    // "No IP change detected" confirms as "Updated" does, so the exchange goes on to the AAAA
    // record.
    Answer("No IP change detected for alpha with IP 192.0.2.7, skipping update");
    ASSERT_EQ(Sent(), 4u);
    EXPECT_EQ(LastUrl(), kAfraid + "six/?ip=2001%3Adb8%3A2%3A%3A7");
    // Reads like a success but names 2001:db8:9::9, not the address sent. It counts as a failure:
    // the log shows what was sent, and pointsto6 keeps the old prefix.
    Answer("Updated 1 host(s) alpha to 2001:db8:9::9 in 0.2 seconds");
    EXPECT_FALSE(window->Update.UpdateBusy);
    EXPECT_THAT(Debug().back(), HasSubstr("(sent 2001:db8:2::7)"));
    EXPECT_EQ(Read("alpha", "pointsto6"), "2001:db8:1::7");
    Wait(31min);
    ASSERT_EQ(Sent(), 5u) << "tried again after the answered failure's wait";
    EXPECT_EQ(LastUrl(), kAfraid + "pw/?ip=192.0.2.7");
    Answer("No IP change detected for alpha with IP 192.0.2.7, skipping update");
    ASSERT_EQ(Sent(), 6u);
    Answer("No IP change detected for alpha with IP 2001:db8:2::7, skipping update");
    EXPECT_EQ(Read("alpha", "pointsto6"), "2001:db8:2::7");
    // The AAAA token is part of each IPv6 request's path, so the whole log is searched for it,
    // after successes and failures alike.
    for (const std::string& line : Debug()) {
        EXPECT_EQ(line.find("six"), std::string::npos) << line;
    }

    // A refused AAAA token holds the host as a refused A token does.
    SetAddress6("2001:db8:3::7");
    ASSERT_EQ(Sent(), 7u);
    Answer("Updated 1 host(s) alpha to 192.0.2.7 in 0.2 seconds");
    Answer("ERROR: Unable to locate this record");
    EXPECT_EQ(Debug().back(), "   Failure: ERROR: Unable to locate this record");
    EXPECT_THAT(Read("alpha", "refused"), HasSubstr("ERROR"));
    // The mismatch above was tried again within 31 minutes. Two hours without a request show that
    // this refusal is a hold and not a retry wait.
    Wait(2h);
    EXPECT_EQ(Sent(), 8u);
    // A new AAAA token ("sev") releases it.
    settingsReader.WriteString("alpha", "password6", "qvk1:sealed[quorvik-password-v1]736576");
    // The changed key is picked up from the settings while the program runs. Both records are then
    // sent again, the A record first, and the confirmation removes the "refused" key.
    Wait(2s);
    ASSERT_EQ(Sent(), 9u);
    Answer("No IP change detected for alpha with IP 192.0.2.7, skipping update");
    ASSERT_EQ(Sent(), 10u);
    EXPECT_EQ(LastUrl(), kAfraid + "sev/?ip=2001%3Adb8%3A3%3A%3A7");
    Answer("Updated 1 host(s) alpha to 2001:db8:3::7 in 0.2 seconds");
    EXPECT_EQ(Read("alpha", "refused"), "<none>");
}

TEST_F(Ipv6Cycle, FreeDnsIpv6AloneSendsTheAaaaRecordsRequestAlone) {
    SetAddress("192.0.2.7");
    SetAddress6("2001:db8:1::7");
    StartWith(std::string(kFreeDns) + "ipv6=only\n");
    Tick();
    for (const char* next : {"2001:db8:2::7", "2001:db8:3::7"}) {
        ASSERT_FALSE(http.requests.empty());
        EXPECT_THAT(LastUrl(), HasSubstr(kAfraid + "six/?ip=2001%3Adb8%3A"));
        // The address sent is in lasttried6 before any reply arrives, so the answer can repeat it
        // and so match in each pass.
        Answer("Updated 1 host(s) alpha to " + Read("alpha", "lasttried6") + " in 0.2 seconds");
        EXPECT_FALSE(window->Update.UpdateBusy);
        EXPECT_EQ(Debug().back(), "   Host points to: " + Read("alpha", "lasttried6"));
        EXPECT_EQ(Read("alpha", "pointsto6"), Read("alpha", "lasttried6"));
        EXPECT_EQ(Read("alpha", "pointsto"), "<none>");
        Wait(3s);
        SetAddress6(next);
    }
    // One request from the first Tick and one for each of the two new addresses; the last is left
    // unanswered.
    EXPECT_EQ(Sent(), 3u);
}

TEST_F(Ipv6Cycle, FreeDnsWithoutPassword6SaysSoOnceAndSendsNoIpv6) {
    SetAddress("192.0.2.7");
    SetAddress6("2001:db8:1::7");
    WriteSettings("[config]\nconnection=1\n[alpha]\npassword=pw\nprotocol=freedns\nipv6=yes\n"
                  "[beta]\npassword=pw\nprotocol=freedns\nipv6=only\n");
    Start();
    // The first pass repeats the starting address and the second brings a new one. Alpha is sent
    // in both, so the counts below show that the messages do not return with a later update.
    for (const char* address : {"192.0.2.7", "192.0.2.8"}) {
        SetAddress(address);
        Wait(2s);
        ASSERT_FALSE(http.requests.empty());
        EXPECT_EQ(LastUrl(), kAfraid + "pw/?ip=" + address);
        Answer(std::string("Updated 1 host(s) alpha to ") + address + " in 0.2 seconds");
        Tick();
    }
    EXPECT_EQ(Sent(), 2u) << "beta sends nothing";
    const std::string missing = "its IPv6 record is updated with password6=, which is not set";
    // The same missing key has two results: alpha goes on with IPv4 alone, while beta, set to IPv6
    // alone, has nothing left to send and is not updated.
    EXPECT_EQ(Count("Cannot Use IPv6: \"alpha\" (" + missing + "; IPv4 alone)"), 1);
    EXPECT_EQ(Count("Cannot Use IPv6: \"beta\" (" + missing + "; not updated)"), 1);
    EXPECT_EQ(Read("alpha", "pointsto6"), "<none>");
}

TEST_F(Ipv6Cycle, AValueOrProtocolThatCannotSendIpv6SaysSoOnceAndSendsIpv4) {
    SetAddress("192.0.2.7");
    SetAddress6("2001:db8:1::7");
    WriteSettings("[config]\nconnection=1\n[alpha]\npassword=pw\nprotocol=dyn\nipv6=yes\n"
                  "[beta]\npassword=pw\nprotocol=dyndns2\nserver=https://members.test\nipv6=maybe\n");
    Start();
    // Each pass answers two requests: one host's, then after the Tick the other's. That makes the
    // four counted below, and no URL among them may hold the machine's IPv6 address.
    for (const char* address : {"192.0.2.7", "192.0.2.8"}) {
        SetAddress(address);
        Wait(2s);
        Answer("good");
        Tick();
        Answer("good");
        for (const auto& request : http.requests) {
            EXPECT_EQ(request.url.find("2001"), std::string::npos) << request.url;
        }
    }
    EXPECT_EQ(Sent(), 4u);
    EXPECT_EQ(Count("Cannot Use IPv6: \"alpha\" (its protocol sends no IPv6 address; IPv4 alone)"), 1);
    EXPECT_EQ(Count("Cannot Use IPv6: \"beta\" (ipv6= is yes, only or no; IPv4 alone)"), 1);
    EXPECT_EQ(Read("alpha", "pointsto6"), "<none>");
    // Even lasttried6 stays unwritten: an IPv6 address that was never sent must not be recorded as
    // tried.
    EXPECT_EQ(Read("alpha", "lasttried6"), "<none>");
}

// Without a protocol key, ipv6=only neither stops the IPv4 request nor adds an IPv6 one. The
// address sent here is a private one, and it is confirmed and shown like any other.
TEST_F(Ipv6Cycle, TheBuiltInProtocolIgnoresTheKey) {
    SetAddress("10.0.0.7");
    SetAddress6("2001:db8:1::7");
    StartWith("ipv6=only\n");
    for (const char* address : {"10.0.0.7", "10.0.0.8"}) {
        SetAddress(address);
        Wait(2s);
        ASSERT_FALSE(http.requests.empty());
        EXPECT_EQ(LastUrl(), std::string("http://update.test:8080/cgi-bin/cgi_updateip.exe?username=alpha&password=pw"
                                         "&IPAddress=") +
                                 address);
        Answer("1015");
        EXPECT_EQ(Debug().back(), std::string("   Host points to: ") + address);
    }
    EXPECT_EQ(Read("alpha", "pointsto6"), "<none>");
    EXPECT_EQ(Read("alpha", "lasttried6"), "<none>");
    // The machine does have an IPv6 address, but the tip leaves it out, because the key has no
    // effect on this host.
    EXPECT_EQ(TrayTip(), "10.0.0.8") << "no host asks for IPv6";
}

} // namespace
} // namespace quorvik::test
