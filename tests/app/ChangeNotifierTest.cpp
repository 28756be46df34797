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

TEST_F(ChangeNotifications, ABurstSendsOneRequestPerHostPerAddress) {
    WriteSettings("[config]\nconnection=1\n[alpha]\npassword=a\n[beta]\npassword=b\n");
    SetAddress("10.0.0.7");
    Start();
    ASSERT_TRUE(changes.Watching());
    // No tick has come yet: the change alone starts alpha, and the rest of the burst finds it in flight.
    for (int i = 0; i < 5; ++i) {
        changes.Announce(i % 2 ? kInterfaces : kHostFiles);
    }
    ASSERT_EQ(http.requests.size(), 1u);
    Confirm();
    // The next change of the burst starts beta, and the ones after find nothing left to do.
    for (int i = 0; i < 5; ++i) {
        changes.Announce(kHostFiles);
        if (http.Waiting()) {
            Confirm();
        }
    }
    SetAddress("10.0.0.8");
    for (int i = 0; i < 6; ++i) {
        changes.Announce(kInterfaces);
        if (http.Waiting()) {
            Confirm();
        }
    }
    // Back to the first address, which both hosts' "pointsto" no longer holds; a failed attempt
    // is not retried while the address stays.
    SetAddress("10.0.0.7");
    for (int i = 0; i < 6; ++i) {
        changes.Announce(kHostFiles);
        if (http.Waiting()) {
            ASSERT_TRUE(http.Reply(HttpTransportResult::Replied, 200, "1002"));
        }
    }
    Tick();
    Tick();
    using Key = std::pair<std::string, std::string>;
    EXPECT_EQ(RequestsPerHostAndAddress(), (std::map<Key, int>{{{"alpha", "10.0.0.7"}, 2},
                                                               {{"beta", "10.0.0.7"}, 2},
                                                               {{"alpha", "10.0.0.8"}, 1},
                                                               {{"beta", "10.0.0.8"}, 1}}));
    EXPECT_EQ(http.requests.size(), 6u);
}

TEST_F(ChangeNotifications, AnInterfaceChangePollsTheDetectorBeforeTheTick) {
    WriteSettings("[config]\nconnection=0\n[alpha]\npassword=a\n");
    Start();
    dialup.reports = {"10.64.64.64"};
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
    window->IPTimer->SetEnabled(false);
    changes.Announce(kInterfaces);
    EXPECT_THAT(http.requests, IsEmpty());
    window.reset();
    EXPECT_FALSE(changes.Watching());
}

} // namespace
} // namespace quorvik::test
