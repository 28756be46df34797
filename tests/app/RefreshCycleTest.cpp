// A host's refresh= through the update cycle on the fakes: its unchanged address sent again that
// many days after the last confirmation, never sooner, and what keeps it from being sent.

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
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

const std::string kDynDns2 = "protocol=dyndns2\nserver=dyn.test\n";

// One host, "alpha", up to date for 192.0.2.7 on cable/DSL, with no confirmation on record.
class RefreshCycle : public CycleFixture {
protected:
    void StartWith(const std::string& keys) {
        SetAddress("192.0.2.7");
        WriteSettings("[config]\nconnection=1\n[alpha]\npassword=s3cr:t\nlasttried=192.0.2.7\npointsto=192.0.2.7\n" +
                      keys);
        Start();
        Tick();
    }
    // The wall clock on by `span`, with a single tick at its end: a tick for each second of days
    // would take minutes under Wine, and only the wall clock makes a refresh due.
    void LaterBy(std::chrono::seconds span) {
        timers.utcAtStart += span - 1s;
        Tick();
    }
    std::size_t LinesWith(const std::string& text) const {
        return static_cast<std::size_t>(std::count_if(Debug().begin(), Debug().end(), [&text](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    }
};

// Without a confirmation on record at once; then twice, each time `days` after the last confirmation.
TEST_F(RefreshCycle, SendsTheUnchangedAddressAgainAfterItsDaysAndNotASecondSooner) {
    StartWith(kDynDns2 + "refresh=3\n");
    ASSERT_EQ(Sent(), 1u) << "nothing tells how long the host has been idle";
    EXPECT_EQ(http.requests[0].url, "https://dyn.test/nic/update?hostname=alpha&myip=192.0.2.7");
    for (std::size_t round = 1; round <= 2; ++round) {
        const std::chrono::seconds confirmedAt = timers.SinceEpoch();
        Answer("nochg 192.0.2.7");
        EXPECT_EQ(Debug().back(), "   Host points to: 192.0.2.7");
        EXPECT_EQ(Read("alpha", "lastconfirmed"), round == 1 ? "2023-11-14T22:13:21Z" : "2023-11-17T22:13:21Z");
        LaterBy(confirmedAt + 72h - 1s - timers.SinceEpoch());
        EXPECT_EQ(Sent(), round) << "a second before its days are over";
        Tick();
        ASSERT_EQ(Sent(), round + 1) << "when its days are over";
        EXPECT_EQ(http.requests.back().url, "https://dyn.test/nic/update?hostname=alpha&myip=192.0.2.7");
        EXPECT_EQ(Debug().back(), "Updating Host: \"alpha\"");
    }
}

// A refresh that fails waits as any failed update does, and a refused one is held.
TEST_F(RefreshCycle, AFailedRefreshIsTriedAgainByItsRuleAndARefusedOneIsHeld) {
    StartWith(kDynDns2 + "refresh=1\n");
    Answer("good 192.0.2.7");
    LaterBy(24h);
    ASSERT_EQ(Sent(), 2u);
    Answer("911");
    Wait(30min - 2s);
    EXPECT_EQ(Sent(), 2u) << "the wait after an answer that settled nothing";
    Wait(2s);
    ASSERT_EQ(Sent(), 3u);
    Answer("badauth");
    EXPECT_EQ(Debug().back(), "   Invalid Password");
    LaterBy(72h);
    Wait(1min);
    EXPECT_EQ(Sent(), 3u) << "a held host is not refreshed";
}

// A refresh sends what the protocol sends for the address: none while it is not public.
TEST_F(RefreshCycle, RefreshesAHostWhoseProviderTookTheRequestsSourceAddress) {
    SetAddress("192.168.1.20");
    WriteSettings("[config]\nconnection=1\n[alpha]\npassword=s3cr:t\n" + kDynDns2 + "refresh=2\n");
    Start();
    Tick();
    ASSERT_EQ(Sent(), 1u);
    Answer("good 203.0.113.7");
    for (std::size_t round = 2; round <= 3; ++round) {
        LaterBy(48h - 1s);
        EXPECT_EQ(Sent(), round - 1);
        Tick();
        ASSERT_EQ(Sent(), round);
        EXPECT_EQ(http.requests.back().url, "https://dyn.test/nic/update?hostname=alpha");
        Answer("good 203.0.113.7");
    }
}

struct UnusedCase {
    const char* name;
    std::string keys;
    std::string line;
    friend void PrintTo(const UnusedCase& c, std::ostream* os) { *os << c.name; }
};

class RefreshNotUsed : public RefreshCycle, public ::testing::WithParamInterface<UnusedCase> {};

// Up to date, then confirmed for a new address: the value is said once over weeks of ticks, nothing
// is sent again, and nothing is recorded for it.
TEST_P(RefreshNotUsed, SaysOnceWhyAndSendsNothingAgain) {
    const bool builtIn = GetParam().keys.find("protocol") == std::string::npos;
    StartWith(GetParam().keys);
    LaterBy(40 * 24h);
    Wait(1min);
    EXPECT_EQ(Sent(), 0u);
    SetAddress("192.0.2.8");
    Tick();
    ASSERT_EQ(Sent(), 1u);
    Answer(builtIn ? "1015" : "good 192.0.2.8");
    EXPECT_EQ(Read("alpha", "pointsto"), "192.0.2.8");
    LaterBy(40 * 24h);
    Wait(1min);
    EXPECT_EQ(Sent(), 1u);
    EXPECT_EQ(LinesWith("Cannot Use Refresh"), 1u);
    EXPECT_EQ(LinesWith(GetParam().line), 1u);
    EXPECT_EQ(Read("alpha", "lastconfirmed"), "<none>");
}

const std::string kNotWhole = "Cannot Use Refresh: \"alpha\" (refresh= is not a whole number of days from 1 to "
                              "36500; no refresh)";

INSTANTIATE_TEST_SUITE_P(
    Values, RefreshNotUsed,
    ::testing::Values(UnusedCase{"Zero", kDynDns2 + "refresh=0\n", kNotWhole},
                      UnusedCase{"Negative", kDynDns2 + "refresh=-3\n", kNotWhole},
                      UnusedCase{"Word", kDynDns2 + "refresh=abc\n", kNotWhole},
                      UnusedCase{"Fraction", kDynDns2 + "refresh=1.5\n", kNotWhole},
                      UnusedCase{"Huge", kDynDns2 + "refresh=99999999999999999999\n", kNotWhole},
                      // The built-in service tries a host once for each address, and no more.
                      UnusedCase{"BuiltIn", "refresh=1\n",
                                 "Cannot Use Refresh: \"alpha\" (the built-in service takes no refresh; no refresh)"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvik::test
