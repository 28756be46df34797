// What a host of a provider's protocol is sent while the machine's address is one that no provider
// may publish (the local network's behind a router): the address left out where the protocol can
// do without it, or nothing until a public address comes; the built-in protocol sends it as ever.

#include "MainWindowFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

using platform::HttpTransportResult;
using ::testing::ElementsAre;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

const std::string kLeftOutNote = "   Address Left Out: 192.168.1.20 is not public, so the provider takes the address "
                                 "the request comes from; without checkip= a change of the public address goes unseen";

// Every "{a}" in `text` as `address`.
std::string WithAddress(std::string text, const std::string& address) {
    for (std::size_t at = text.find("{a}"); at != std::string::npos; at = text.find("{a}", at)) {
        text.replace(at, 3, address);
    }
    return text;
}

// One host, "alpha", with the password "s3cr:t", on cable/DSL.
class PrivateAddressCycle : public CycleFixture {
protected:
    void StartWith(const std::string& address, const std::string& keys) {
        SetAddress(address);
        WriteSettings("[config]\nconnection=1\n[alpha]\npassword=s3cr:t\n" + keys);
        Start();
        Tick();
    }
    void UpdateHostClicked() {
        controls.lstStatusHosts.UserSelect("alpha");
        controls.cmdUpdate.Click();
    }
};

struct LeftOutCase {
    const char* name;
    std::string keys;
    std::string leftOutUrl;
    std::string publicUrl; // for 198.51.100.7
    std::string reply;     // "{a}" stands for the address that the provider names
    std::string confirmed; // the "pointsto" for a request without an address, named 203.0.113.7
    friend void PrintTo(const LeftOutCase& c, std::ostream* os) { *os << c.name; }
};

class AddressLeftOut : public PrivateAddressCycle, public ::testing::WithParamInterface<LeftOutCase> {};

// Two private addresses, then a public one: each private one is sent once without an address, and
// the note comes with the first alone.
TEST_P(AddressLeftOut, SendsNoPrivateAddressAndSaysOnceThatTheProviderTakesTheSourceAddress) {
    const LeftOutCase& c = GetParam();
    StartWith("192.168.1.20", c.keys);
    ASSERT_EQ(Sent(), 1u);
    EXPECT_EQ(http.requests[0].url, c.leftOutUrl);
    Answer(WithAddress(c.reply, "203.0.113.7"));
    const std::string pointsTo =
        "   Host points to: " + (c.confirmed.empty() ? "the address the request came from" : c.confirmed);
    EXPECT_THAT(Debug(), ElementsAre("Updating Host: \"alpha\"", kLeftOutNote, pointsTo));
    EXPECT_EQ(Read("alpha", "pointsto"), c.confirmed);
    EXPECT_EQ(Read("alpha", "lasttried"), "192.168.1.20");

    // Settled for this address, though it never equals the one confirmed: not even the wait after
    // an answer that settled nothing brings it back.
    Tick();
    Wait(31min);
    EXPECT_EQ(Sent(), 1u);

    SetAddress("192.168.1.21");
    Tick();
    ASSERT_EQ(Sent(), 2u);
    EXPECT_EQ(http.requests[1].url, c.leftOutUrl);
    Answer(WithAddress(c.reply, "203.0.113.7"));
    EXPECT_EQ(std::count(Debug().begin(), Debug().end(), kLeftOutNote), 1);
    Tick();
    EXPECT_EQ(Sent(), 2u);

    SetAddress("198.51.100.7");
    Tick();
    ASSERT_EQ(Sent(), 3u);
    EXPECT_EQ(http.requests[2].url, c.publicUrl);
    Answer(WithAddress(c.reply, "198.51.100.7"));
    EXPECT_EQ(Debug().back(), "   Host points to: 198.51.100.7");
    EXPECT_EQ(Read("alpha", "pointsto"), "198.51.100.7");
    EXPECT_EQ(std::count(Debug().begin(), Debug().end(), kLeftOutNote), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Protocols, AddressLeftOut,
    ::testing::Values(
        LeftOutCase{"DynDns2", "protocol=dyndns2\nserver=dyn.test\n", "https://dyn.test/nic/update?hostname=alpha",
                    "https://dyn.test/nic/update?hostname=alpha&myip=198.51.100.7", "good {a}", "203.0.113.7"},
        LeftOutCase{"Preset", "protocol=noip\n", "https://dynupdate.no-ip.com/nic/update?hostname=alpha",
                    "https://dynupdate.no-ip.com/nic/update?hostname=alpha&myip=198.51.100.7", "nochg {a}",
                    "203.0.113.7"},
        LeftOutCase{"DuckDns", "protocol=duckdns\n", "https://www.duckdns.org/update?domains=alpha&token=s3cr%3At&ip=",
                    "https://www.duckdns.org/update?domains=alpha&token=s3cr%3At&ip=198.51.100.7", "OK", ""},
        LeftOutCase{"FreeDns", "protocol=freedns\n", "https://sync.afraid.org/u/s3cr%3At/",
                    "https://sync.afraid.org/u/s3cr%3At/?ip=198.51.100.7", "Updated alpha to {a}", "203.0.113.7"},
        // A URL without %i sends no address whatever the address is.
        LeftOutCase{"CustomWithoutTheAddress", "protocol=custom\nserver=https://upd.test/set?name=%h&key=%p\n",
                    "https://upd.test/set?name=alpha&key=s3cr%3At", "https://upd.test/set?name=alpha&key=s3cr%3At",
                    "done", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct WaitCase {
    const char* name;
    std::string keys;
    friend void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }
};

class WaitsForAPublicAddress : public PrivateAddressCycle, public ::testing::WithParamInterface<WaitCase> {};

std::string WalkLine(const std::string& address) {
    return "Waiting To Update Host: \"alpha\" (" + address +
           " is not public, and the provider must be given a public address; set checkip= to find it)";
}

// Two private addresses, the second one also with Update Host, then a public one.
TEST_P(WaitsForAPublicAddress, SendsNothingAndSaysWhyOnceForEachAddress) {
    StartWith("10.0.0.5", GetParam().keys);
    Tick();
    Wait(31min);
    EXPECT_EQ(Sent(), 0u);
    EXPECT_THAT(Debug(), ElementsAre(WalkLine("10.0.0.5")));
    EXPECT_EQ(Read("alpha", "lasttried"), "<none>") << "nothing was tried";

    SetAddress("10.0.0.6");
    Tick();
    Tick();
    EXPECT_THAT(Debug(), ElementsAre(WalkLine("10.0.0.5"), WalkLine("10.0.0.6")));

    UpdateHostClicked();
    Tick();
    Wait(31min);
    EXPECT_EQ(Sent(), 0u);
    EXPECT_THAT(Debug(), ElementsAre(WalkLine("10.0.0.5"), WalkLine("10.0.0.6"), "Updating Host: \"alpha\"",
                                     "   Waiting For A Public Address: 10.0.0.6 is not public, and the provider must "
                                     "be given a public address (set checkip= to find it)"));

    SetAddress("203.0.113.9");
    Tick();
    EXPECT_EQ(Sent(), 1u);
    EXPECT_EQ(Debug().back(), "Updating Host: \"alpha\"");
}

INSTANTIATE_TEST_SUITE_P(Protocols, WaitsForAPublicAddress,
                         ::testing::Values(
                             // A record's content is the address: there is nothing to leave out.
                             WaitCase{"Cloudflare", "protocol=cloudflare\nzone=example.com\n"},
                             // deSEC deletes the A record of a request without one that goes over IPv6.
                             WaitCase{"DeSec", "protocol=desec\n"},
                             // What a provider makes of an empty %i is unknown.
                             WaitCase{"CustomWithTheAddress",
                                      "protocol=custom\nserver=https://upd.test/set?name=%h&key=%p&ip=%i\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The service that the build is made for gets the machine's address, whatever it is, as it always did.
TEST_F(PrivateAddressCycle, TheBuiltInProtocolSendsAPrivateAddressAsBefore) {
    StartWith("192.168.1.20", "");
    ASSERT_EQ(Sent(), 1u);
    EXPECT_TRUE(http.requests[0].url.ends_with("&IPAddress=192.168.1.20")) << http.requests[0].url;
    Answer("1015");
    EXPECT_THAT(Debug(), ElementsAre("Updating Host: \"alpha\"", "   Host points to: 192.168.1.20"));
    SetAddress("10.0.0.5");
    Tick();
    ASSERT_EQ(Sent(), 2u);
    EXPECT_TRUE(http.requests[1].url.ends_with("&IPAddress=10.0.0.5")) << http.requests[1].url;
}

} // namespace
} // namespace quorvik::test
