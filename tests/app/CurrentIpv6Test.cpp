// The IPv6 address that the update cycle keeps beside the IPv4 one: where it comes from in each
// connection type, when the system's list is read again, and that nothing of it shows or is sent.
#include "MainWindowFixture.h"
#include "address/IpAddress.h"

#include <gmock/gmock.h>

#include <chrono>

namespace quorvik::test {
namespace {

using platform::HttpTransportResult;
using platform::InterfaceIpv6Address;
using ::testing::ElementsAre;
using namespace std::chrono_literals;

InterfaceIpv6Address Usable(const std::string& text, bool dialup = false) {
    InterfaceIpv6Address address;
    address.address = IpAddress::Parse(text)->Octets();
    address.up = true;
    address.stable = true;
    address.dialup = dialup;
    return address;
}

class CurrentIpv6 : public CycleFixture {
protected:
    const std::string& Current6() const { return window->CurrentAddress6(); }
    std::string TrayTip() const {
        return trayShell.calls.empty() ? "" : std::string(trayShell.calls.back().data.szTip);
    }
};

TEST_F(CurrentIpv6, CableDslTakesTheMachinesAddressAndShowsAndSendsNothingOfIt) {
    SetAddress("10.0.0.7");
    hostAddresses.interfaces6 = {Usable("fe80::1"), Usable("2001:db8:1::7")};
    WriteSettings("[config]\nconnection=1\n[alpha]\npassword=pw\n");
    Start();
    Tick();
    EXPECT_EQ(Current6(), "2001:db8:1::7");
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].url.find("2001"), std::string::npos);
    ASSERT_TRUE(http.Reply(HttpTransportResult::Replied, 200, "1015"));
    EXPECT_EQ(controls.txtCurrentIP.Text(), "10.0.0.7");
    EXPECT_EQ(TrayTip(), "10.0.0.7");
    EXPECT_THAT(controls.lstDebug.lines, ElementsAre("Updating Host: \"alpha\"", "   Host points to: 10.0.0.7"));
    EXPECT_EQ(Read("alpha", "pointsto"), "10.0.0.7");
    EXPECT_EQ(Read("alpha", "pointsto6"), "<none>");
}

TEST_F(CurrentIpv6, TheListIsReadAgainAfterAChangeNoticeOrAMinuteAndNotAtEveryTick) {
    SetAddress("10.0.0.7");
    hostAddresses.interfaces6 = {Usable("2001:db8:1::7")};
    WriteSettings("[config]\nconnection=1\n");
    Start();
    Tick();
    EXPECT_EQ(Current6(), "2001:db8:1::7");
    // A new prefix, with more preferred time than the old: read at the tick of the notice.
    for (const char* next : {"2001:db8:2::7", "2001:db8:3::7"}) {
        hostAddresses.interfaces6.push_back(Usable(next));
        hostAddresses.interfaces6.front().deprecated = true;
        Tick();
        EXPECT_NE(Current6(), next) << "the kept reading stands between notices";
        changes.Announce({.interfaces = true});
        EXPECT_EQ(Current6(), next);
        hostAddresses.interfaces6.erase(hostAddresses.interfaces6.begin());
    }
    // No notice (as under Wine): a minute at most.
    hostAddresses.interfaces6 = {};
    Wait(59s);
    EXPECT_EQ(Current6(), "2001:db8:3::7");
    Wait(2s);
    EXPECT_EQ(Current6(), "");
}

TEST_F(CurrentIpv6, DialupTakesOnlyTheLinksOwnAddress) {
    dialup.reports = {"10.1.2.3", "10.1.2.3", "10.1.2.3", "10.1.2.3"};
    hostAddresses.interfaces6 = {Usable("2001:db8:1::7")};
    WriteSettings("[config]\nconnection=0\n");
    Start();
    Tick();
    EXPECT_EQ(Current6(), "") << "the Ethernet card's address is no dial-up address";
    hostAddresses.interfaces6.push_back(Usable("2001:db8:9::1", true));
    changes.Announce({.interfaces = true});
    EXPECT_EQ(Current6(), "2001:db8:9::1");
}

TEST_F(CurrentIpv6, CheckIp6GivesThePublicAddressInsteadOfTheMachines) {
    SetAddress("10.0.0.7");
    hostAddresses.interfaces6 = {Usable("2001:db8:1::7")};
    WriteSettings("[config]\nconnection=1\ncheckip6=http://checkip6.test/\n");
    Start();
    Tick();
    EXPECT_EQ(Current6(), "") << "none before the service answers";
    ASSERT_TRUE(http.Reply(HttpTransportResult::Replied, 200, "2001:db8:ffff::1"));
    Tick();
    EXPECT_EQ(Current6(), "2001:db8:ffff::1");
}

} // namespace
} // namespace quorvik::test
