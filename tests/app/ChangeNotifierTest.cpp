// The main window's answer to changes the system tells of: an extra poll and an extra tick, under
// every rule of the timers' own.
#include "MainWindowFixture.h"

#include <gmock/gmock.h>

#include <map>
#include <utility>

namespace quorvik::test {
namespace {

using platform::HttpTransportResult;
using platform::SystemChanges;
using ::testing::IsEmpty;

constexpr SystemChanges kInterfaces{.interfaces = true};
constexpr SystemChanges kHostFiles{.hostFiles = true};

class ChangeNotifications : public MainWindowFixture {
protected:
    // host and address of every request sent so far, counted
    std::map<std::pair<std::string, std::string>, int> RequestsPerHostAndAddress() const {
        std::map<std::pair<std::string, std::string>, int> counts;
        for (const platform::HttpRequest& request : http.requests) {
            const std::string& url = request.url;
            // Reads the value after "key=" up to the next "&". For the last parameter find gives
            // npos, and substr then stops at the end of the URL. The key has to be in the URL.
            const auto field = [&url](const std::string& key) {
                const std::size_t start = url.find(key + "=") + key.size() + 1;
                return url.substr(start, url.find('&', start) - start);
            };
            ++counts[{field("username"), field("IPAddress")}];
        }
        return counts;
    }
    void Confirm() { ASSERT_TRUE(http.Reply(HttpTransportResult::Replied, 200, "1015")); }
};

// The flood that a flapping address makes: a notice every 12 ms for 20 s, the address moving
// with each, and a service that confirms every request at once.
TEST_F(ChangeNotifications, AFloodSendsNoMoreThanTheOnceASecondCycleAndTheFinalAddressOncePerHost) {
    WriteSettings("[config]\nconnection=1\n[alpha]\npassword=a\n[beta]\npassword=b\n[gamma]\npassword=c\n");
    SetAddress("10.0.0.7");
    Start();
    constexpr int kFloodMs = 20000;
    constexpr int kEveryMs = 12;
    // 20000 / 12 gives 1667 notices. The address alternates with each step and one notice in three
    // is about host files, so six steps in a row pair both addresses with both kinds of notice.
    for (int at = 0; at < kFloodMs; at += kEveryMs) {
        SetAddress(at / kEveryMs % 2 ? "10.0.0.8" : "10.0.0.7");
        changes.Announce(at / kEveryMs % 3 ? kInterfaces : kHostFiles);
        // A request sent inside Advance is confirmed on the next step, 12 ms later, so it is not a
        // slow service that keeps the count down.
        if (http.Waiting()) {
            Confirm();
        }
        timers.Advance(kEveryMs);
    }
    SetAddress("10.0.0.9");
    changes.Announce(kInterfaces);
    constexpr int kSettleSeconds = 5;
    // Fifty steps of 100 ms make up the five seconds, which leaves the three hosts time to go out
    // one after another at the cycle's pace.
    for (int second = 0; second < kSettleSeconds * 10; ++second) {
        if (http.Waiting()) {
            Confirm();
        }
        timers.Advance(100);
    }
    // 20 seconds of flood, 5 of settling and one to spare allow 26 requests, against 1668 notices.
    EXPECT_LE(http.requests.size(), static_cast<std::size_t>(kFloodMs / 1000 + kSettleSeconds + 1));
    const auto counts = RequestsPerHostAndAddress();
    for (const char* host : {"alpha", "beta", "gamma"}) {
        const auto final = counts.find({host, "10.0.0.9"});
        ASSERT_NE(final, counts.end()) << host;
        EXPECT_EQ(final->second, 1) << host;
    }
}

TEST_F(ChangeNotifications, AnInterfaceChangePollsTheDetectorBeforeTheTick) {
    WriteSettings("[config]\nconnection=0\n[alpha]\npassword=a\n");
    Start();
    dialup.reports = {"10.64.64.64"};
    // No timer is advanced before the checks, so the poll and the tick both have to happen inside
    // Announce. The request can carry the new address only if the poll came first.
    changes.Announce(kInterfaces);
    EXPECT_EQ(dialup.calls, 1);
    EXPECT_EQ(window->OvInternetDetect1->IP(), "10.64.64.64");
    ASSERT_EQ(http.requests.size(), 1u) << "the tick already saw the link's new address";
    EXPECT_THAT(http.requests[0].url, ::testing::HasSubstr("IPAddress=10.64.64.64"));
}

TEST_F(ChangeNotifications, AHostFileChangeTicksWithoutPollingTheDetector) {
    WriteSettings("[config]\nconnection=1\n[alpha]\npassword=a\n");
    SetAddress("10.0.0.7");
    Start();
    changes.Announce(kHostFiles);
    EXPECT_EQ(dialup.calls, 0);
    EXPECT_EQ(controls.txtCurrentIP.Text(), "10.0.0.7");
    EXPECT_EQ(http.requests.size(), 1u);
}

TEST_F(ChangeNotifications, NothingRunsBeforeStartUpHasEnabledTheCycleOrAfterTheWindowIsGone) {
    WriteSettings("[config]\nconnection=1\n[alpha]\npassword=a\n");
    SetAddress("10.0.0.7");
    Start();
    // Puts the window back into the state of a start-up that has not yet enabled the cycle. A
    // notice must not tick on its own then.
    window->IPTimer->SetEnabled(false);
    changes.Announce(kInterfaces);
    EXPECT_THAT(http.requests, IsEmpty());
    window.reset();
    // The notifier outlives the window here, so the watch has to end with the window, or a later
    // notice would reach a destroyed object.
    EXPECT_FALSE(changes.Watching());
}

} // namespace
} // namespace quorvik::test
