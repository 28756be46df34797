// What the window tells of a host beyond its Status page: the tooltip on both host lists, the
// notifications of [config] notify=1 (as the icon's balloon record), and the tray tip's count.

#include "MainWindowFixture.h"

#include "address/IpAddress.h"

#include <gmock/gmock.h>

#include <chrono>
#include <functional>
#include <map>
#include <ostream>

namespace quorvik::test {
namespace {

using platform::ServerAnswer;
using namespace std::chrono_literals;

// Each test writes a settings file, opens the window on it and drives it with ticks, passing time
// and scripted server answers, then compares the text that results. The readers are shared:
// ToolTip asks the two list boxes, while Balloons and TrayTip read the records that trayShell
// collects. Those records pile up for the whole of a test, so a test looks at the last one or cuts
// off what was there before its step. The table suite gives each row a setup, a step function and
// the exact tooltip, and the tests after it follow one window through several outcomes.
constexpr const char* kDynDns2 = "[alpha]\npassword=pw\nprotocol=dyndns2\nserver=https://members.test\n";
const platform::ZoneServers kZone{"example.test",
                                  {{"ns1.example.test", "127.0.0.21"}, {"ns2.example.test", "127.0.0.22"}}};

class HostNotice : public CycleFixture {
public:
    // For the table's steps.
    using CycleFixture::Answer;
    using CycleFixture::Wait;
    using FakeWindowEnvironment::SetAddress;
    using MainWindowFixture::Tick;

protected:
    // The config lines land inside [config], so they must come without a header and end with a
    // line break; otherwise the first host's header would be glued to them. The hosts bring their
    // own headers.
    void StartWith(const std::string& config, const std::string& hosts) {
        WriteSettings("[config]\nconnection=1\n" + config + hosts);
        Start();
    }
    // Asks for "alpha" by name, so a setup that uses this must list that host. A difference
    // between the lists fails the test, but the text is still returned for the caller's own check.
    std::string ToolTip() {
        const std::string onStatus = controls.lstStatusHosts.ToolTip("alpha");
        EXPECT_EQ(controls.lstHosts.ToolTip("alpha"), onStatus) << "both lists show the same tooltip";
        return onStatus;
    }
    // The balloons handed to the shell, as "title | text".
    std::vector<std::string> Balloons() const {
        std::vector<std::string> shown;
        for (const ShellCall& call : trayShell.calls) {
            // A record without this flag is an ordinary change of the icon or tip, and counting it
            // would add entries that were not balloons. The order is that of the calls, so the
            // last entry is the newest balloon.
            if (call.data.uFlags & platform::kRecordInfo) {
                shown.push_back(std::string(call.data.szInfoTitle) + " | " + call.data.szInfo);
            }
        }
        return shown;
    }
    // The text of the latest record whatever its command, or an empty string before the first
    // call.
    std::string TrayTip() const {
        return trayShell.calls.empty() ? "" : std::string(trayShell.calls.back().data.szTip);
    }
};

struct TipCase {
    const char* name;
    std::string hosts;
    // The steps are lambdas outside the class, so they reach only what HostNotice makes public;
    // that is why its using declarations lift the protected helpers.
    std::function<void(HostNotice&)> run;
    std::string tip;
    // GoogleTest finds this friend by argument-dependent lookup and prints the row's name in a
    // failure instead of the raw bytes of the struct.
    friend void PrintTo(const TipCase& c, std::ostream* os) { *os << c.name; }
};

class HostToolTipTable : public HostNotice, public ::testing::WithParamInterface<TipCase> {};

TEST_P(HostToolTipTable, TellsTheSetupTheLastOutcomeAndWhatComesNext) {
    fileVersion.SetVersion(6, 0, 0, 0);
    // Set before the window starts, so that each row begins at this address; a row that needs
    // another one replaces it in its own steps.
    SetAddress("203.0.113.7");
    StartWith("", GetParam().hosts);
    GetParam().run(*this);
    EXPECT_EQ(ToolTip(), GetParam().tip);
    // "pw" is the password in the rows that have one, and no expected tooltip holds these two
    // letters in another word, so the plain search is enough.
    EXPECT_EQ(ToolTip().find("pw"), std::string::npos) << "never the password";
}

// For the rows that look at the tooltip before the first tick, when nothing has been sent yet.
const auto kNothing = [](HostNotice&) {};

INSTANTIATE_TEST_SUITE_P(
    States, HostToolTipTable,
    ::testing::Values(
        TipCase{
            "Fresh", kDynDns2, kNothing,
            "dyndns2-compatible service at https://members.test, IPv4\nNothing confirmed yet\nNext try in a moment"},
        TipCase{"NotSetUp", "[alpha]\nprotocol=duckdns\n", kNothing,
                "DuckDNS, IPv4\nNot set up: it has no password\nNext try in a moment"},
        TipCase{"BuiltIn", "[alpha]\npassword=pw\npointsto=203.0.113.7\nlasttried=203.0.113.7\n",
                [](HostNotice& t) { t.Tick(); },
                "The update service at http://update.test:8080, IPv4\nPoints to 203.0.113.7\nNext try when the "
                "address changes"},
        TipCase{"Confirmed", kDynDns2,
                [](HostNotice& t) {
                    // The tick has to come first: it sends the request that the answer then
                    // settles.
                    t.Tick();
                    t.Answer("good 203.0.113.7");
                },
                "dyndns2-compatible service at https://members.test, IPv4\nConfirmed 203.0.113.7 at Mar 5 2003 "
                "14:07\nNext try when the "
                "address changes"},
        TipCase{"FailedWithARetryTime", kDynDns2,
                [](HostNotice& t) {
                    t.Tick();
                    t.Answer("911");
                    // The retry is due 30 minutes after the failure. With 5 of them gone the
                    // tooltip must say 25, so the time is worked out when it is shown and not
                    // stored as text.
                    t.Wait(5min);
                },
                "dyndns2-compatible service at https://members.test, IPv4\nLast tried at Mar 5 2003 14:07, which "
                "failed: Failure: "
                "911\nNext try in 25 minutes"},
        TipCase{"Held", kDynDns2,
                [](HostNotice& t) {
                    // A refusal differs from a failure: the tooltip names no time for the next
                    // try, but what the user has to do to lift the hold.
                    t.Tick();
                    t.Answer("badauth");
                },
                "dyndns2-compatible service at https://members.test, IPv4\nRefused at Mar 5 2003 14:07: Invalid "
                "Password\nHeld since it "
                "was refused: a new password with Edit or Host Settings lifts the hold"},
        TipCase{"WaitingForAPublicAddress", "[alpha]\npassword=pw\nprotocol=cloudflare\nzone=example.com\n",
                [](HostNotice& t) {
                    t.SetAddress("10.0.0.5");
                    t.Tick();
                },
                "Cloudflare, IPv4\nNothing confirmed yet\nWaiting for a public address: 10.0.0.5 is not one (set "
                "checkip= to find it behind a router)"},
        TipCase{"Ipv6", std::string(kDynDns2) + "ipv6=yes\n",
                [](HostNotice& t) {
                    // The lambda is called on the spot, to fill the struct field by field within
                    // the initializer list. The result is a single interface address that is up
                    // and stable.
                    t.hostAddresses.interfaces6 = {[] {
                        platform::InterfaceIpv6Address address;
                        address.address = IpAddress::Parse("2001:db8:1::7")->Octets();
                        address.up = true;
                        address.stable = true;
                        return address;
                    }()};
                    t.Tick();
                    // The server's answer names the IPv4 address alone, yet the tooltip has to
                    // list both addresses as confirmed.
                    t.Answer("good 203.0.113.7");
                },
                "dyndns2-compatible service at https://members.test, IPv4 and IPv6\nConfirmed 203.0.113.7 "
                "2001:db8:1::7 at Mar 5 2003 "
                "14:07\nNext try when the address changes"},
        TipCase{"VerifiedAndTheNameServersDisagree", std::string(kDynDns2) + "verify=1\n",
                [](HostNotice& t) {
                    t.Tick();
                    t.Answer("good 203.0.113.7");
                    const std::map<std::string, ServerAnswer> served{{"ns1.example.test", {true, {"203.0.113.7"}}},
                                                                     {"ns2.example.test", {true, {"203.0.113.6"}}}};
                    for (int i = 0; i < 3; ++i) {
                        // The loop has no body because the call itself answers, and its result
                        // says whether to go on. Each of the three rounds empties the queue and
                        // then ticks, so that the window can take in the answers and ask further.
                        // A server name missing from the map would throw in at().
                        while (t.nameServers.AnswerWith(
                            kZone, [&served](const std::string& server) { return served.at(server); })) {
                        }
                        t.Tick();
                    }
                },
                "dyndns2-compatible service at https://members.test, IPv4\nConfirmed 203.0.113.7 at Mar 5 2003 "
                "14:07\nNext try when the "
                "address changes\nName servers that disagree: ns2.example.test (127.0.0.22) answers 203.0.113.6"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostNotice, ATooltipIsMadeWhenShownAndFollowsTheHostFromOneOutcomeToTheNext) {
    StartWith("", kDynDns2);
    // The second round runs on the same window, so it also shows that the words of the first
    // confirmation give way to the new attempt, failure and confirmation.
    for (const std::string address : {"203.0.113.7", "203.0.113.8"}) {
        SetAddress(address);
        Tick();
        // Read between the tick and the answer, while the request is still open; after the answer
        // these words are gone.
        EXPECT_THAT(ToolTip(), ::testing::HasSubstr("Being updated now"));
        Answer("911");
        EXPECT_THAT(ToolTip(), ::testing::HasSubstr("which failed: Failure: 911\nNext try in 30 minutes"));
        // Exactly the retry time that the tooltip has just named, so the retry must be waiting for
        // the next answer.
        Wait(30min);
        Answer("good " + address);
        EXPECT_THAT(ToolTip(), ::testing::HasSubstr("Confirmed " + address));
    }
}

// Refused once, three failures once, confirmed again once; a second run of failures is told again.
TEST_F(HostNotice, WithNotifyTheIconShowsABalloonOnceForEachRunOfFailuresAndOnceWhenItEnds) {
    fileVersion.SetVersion(6, 0, 0, 0);
    SetAddress("203.0.113.7");
    StartWith("notify=1\n", kDynDns2);
    for (const std::string address : {"203.0.113.7", "203.0.113.8"}) {
        SetAddress(address);
        // Remembers where this round starts, since the records of the earlier round stay in the
        // list.
        const std::size_t before = Balloons().size();
        // One failure more than the three that bring the balloon: the fourth shows that the same
        // run is not told again.
        for (int failure = 1; failure <= 4; ++failure) {
            // The first try needs just a tick; the later ones wait until the retry is due. The
            // assertion below stops the test if no request is out, as there would be nothing to
            // answer.
            Wait(failure == 1 ? 1s : 4h + 2s);
            ASSERT_TRUE(http.Waiting()) << "failure " << failure;
            Answer("911");
        }
        Wait(4h + 2s);
        Answer("good " + address);
        const std::vector<std::string> shown = Balloons();
        EXPECT_THAT(std::vector<std::string>(shown.begin() + static_cast<long>(before), shown.end()),
                    ::testing::ElementsAre("\"alpha\" failed 3 times in a row | Failure: 911",
                                           "\"alpha\" is up to date again | Host points to: " + address));
    }

    // A third address starts a new attempt, this time refused. The new password lifts the hold,
    // and the second refusal follows with no success between them, so both belong to one run.
    SetAddress("203.0.113.9");
    Wait(1s);
    Answer("badauth");
    Wait(1s);
    EditPassword("new");
    Wait(1s);
    Answer("badauth");
    EXPECT_EQ(Balloons().back(), "\"alpha\" was refused | Invalid Password\nGive it a new password with Edit or Host "
                                 "Settings.")
        << "refused twice in one run: told once";
    const std::vector<std::string> shown = Balloons();
    // Counted over the whole test; the balloons of the two rounds above begin with other words and
    // do not match.
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](const std::string& b) { return b.starts_with("\"alpha\" was refused"); }),
              1);
    // Searched from the end, because plain records follow the last balloon and the newest call is
    // not the one wanted.
    const ShellCall& balloon = *std::find_if(trayShell.calls.rbegin(), trayShell.calls.rend(), [](const ShellCall& c) {
        return (c.data.uFlags & platform::kRecordInfo) != 0;
    });
    EXPECT_EQ(balloon.data.dwInfoFlags, platform::kInfoIconWarning);
    EXPECT_EQ(trayShell.calls.back().data.uFlags, 7u) << "the next modify shows no balloon again";
}

TEST_F(HostNotice, WithoutNotifyNoRecordCarriesABalloon) {
    fileVersion.SetVersion(6, 0, 0, 0);
    SetAddress("203.0.113.7");
    StartWith("notify=0\n", kDynDns2);
    Tick();
    // A refusal is what brings a balloon at once when notify=1 is set, so it is the outcome to try
    // with the setting off.
    Answer("badauth");
    Tick();
    // Without this the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(trayShell.calls.empty());
    for (const ShellCall& call : trayShell.calls) {
        if (call.command == ShellCall::Command::Delete) {
            continue; // the record as last filled, all zero before the first add
        }
        // The flags are compared as a whole, so one extra bit fails the test, even where the
        // balloon texts are empty.
        EXPECT_EQ(call.data.uFlags, 7u);
        EXPECT_EQ(call.data.szInfo[0], 0);
        EXPECT_EQ(call.data.szInfoTitle[0], 0);
        EXPECT_EQ(call.data.dwInfoFlags, 0u);
    }
}

TEST_F(HostNotice, TheTrayTipCountsTheHostsNotUpToDateOnlyWhileAHostHasAProvider) {
    fileVersion.SetVersion(6, 0, 0, 0);
    SetAddress("203.0.113.7");
    // bravo has no provider but is counted as well, since alpha has one. It is up to date at this
    // address, so the count starts at 1 of 2.
    StartWith("", std::string(kDynDns2) + "[bravo]\npassword=pw\npointsto=203.0.113.7\nlasttried=203.0.113.7\n");
    Tick();
    EXPECT_EQ(TrayTip(), "203.0.113.7, 1 of 2 hosts not up to date");
    Answer("badauth");
    Tick();
    EXPECT_EQ(TrayTip(), "203.0.113.7, 1 of 2 hosts not up to date") << "held";
    EditPassword("new");
    Tick();
    Answer("good 203.0.113.7");
    Tick();
    EXPECT_EQ(TrayTip(), "203.0.113.7") << "all up to date";
    // A new address puts both hosts out of date at once, bravo included, hence 2 of 2.
    SetAddress("203.0.113.8");
    Tick();
    EXPECT_EQ(TrayTip(), "203.0.113.8, 2 of 2 hosts not up to date");

    // An old shell's tip has room for 63 bytes, which still hold the address and the count.
    fileVersion.SetVersion(4, 72, 3110, 0);
    // The tip is 40 bytes long, so the full wording fits into 63 and nothing is shortened.
    SetAddress("203.0.113.9");
    Tick();
    EXPECT_EQ(TrayTip(), "203.0.113.9, 2 of 2 hosts not up to date");
}

// The address comes first and stays whole: the count goes in short words where only those fit
// into an old shell's 63 bytes, and goes where not even they do.
TEST_F(HostNotice, TheTipsCountMakesRoomForTheWholeAddress) {
    struct Case {
        std::string address6;
        bool oldShell;
        std::string tip;
    };
    // The first address pair takes 38 bytes. The full count adds 29 and makes 67, too long for 63,
    // while the short one adds 23 and makes 61. The second pair takes 50, so even the short count
    // would reach 73 and is left out.
    const Case cases[] = {
        {"2001:db8:1234:5678:9abc::7", false, "203.0.113.7 2001:db8:1234:5678:9abc::7, 1 of 1 hosts not up to date"},
        {"2001:db8:1234:5678:9abc::7", true, "203.0.113.7 2001:db8:1234:5678:9abc::7, 1 of 1 not up to date"},
        {"2001:db8:1234:5678:9abc:def0:1234:5678", true, "203.0.113.7 2001:db8:1234:5678:9abc:def0:1234:5678"},
    };
    SetAddress("203.0.113.7");
    // No answer is given in this test, so the single host stays not up to date and the count is 1
    // of 1 throughout.
    StartWith("", std::string(kDynDns2) + "ipv6=yes\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        platform::InterfaceIpv6Address address;
        address.address = IpAddress::Parse(c.address6)->Octets();
        address.up = true;
        address.stable = true;
        hostAddresses.interfaces6 = {address};
        // Announced after the new list is in place, so that the window reads the new address when
        // it looks again. The same window serves all rows.
        changes.Announce({.interfaces = true});
        if (c.oldShell) {
            fileVersion.SetVersion(4, 72, 3110, 0);
        } else {
            fileVersion.SetVersion(6, 0, 0, 0);
        }
        Tick();
        EXPECT_EQ(TrayTip(), c.tip);
    }
}

TEST_F(HostNotice, WithoutAProviderHostTheTipIsTheAddressAlone) {
    SetAddress("203.0.113.7");
    // bravo has a protocol= line, but with a name that is no provider's, and that does not bring
    // the count into the tip.
    StartWith("", "[alpha]\npassword=pw\n[bravo]\npassword=pw\nprotocol=nosuchprotocol\n");
    Tick();
    Answer("1002");
    Tick();
    EXPECT_EQ(TrayTip(), "203.0.113.7");
}

} // namespace
} // namespace quorvik::test
