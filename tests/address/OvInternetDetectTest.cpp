#include "address/OvInternetDetect.h"

#include "support/ScriptedDialupLink.h"
#include "support/VirtualTimers.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

using test::ScriptedDialupLink;

// Hands out the virtual clock's timers and remembers the last one, so that a test can tell the
// detector's internal timer when it shows up as an event's sender.
class RecordingTimerFactory : public platform::ITimerFactory {
public:
    explicit RecordingTimerFactory(test::VirtualTimers& clock) : clock_(clock) {}
    std::unique_ptr<platform::ITimer> CreateTimer() override {
        auto timer = clock_.CreateTimer();
        last = timer.get();
        ++created;
        return timer;
    }
    platform::ITimer* last = nullptr;
    int created = 0;

private:
    test::VirtualTimers& clock_;
};

struct DetectorFixture {
    test::VirtualTimers clock;
    RecordingTimerFactory timers{clock};
    ScriptedDialupLink link;
    std::unique_ptr<TOvInternetDetect> detector = std::make_unique<TOvInternetDetect>(nullptr, timers, link);
    std::vector<std::string> events;

    // Records each event with what the handler sees of the properties and who sent it.
    void ListenToEvents() {
        auto record = [this](const char* what) {
            return [this, what](platform::TObject* sender) {
                events.push_back(std::string(what) + " ip=" + detector->IP() +
                                 " connected=" + (detector->Connected() ? "1" : "0") +
                                 (sender == timers.last ? " from=timer" : " from=other"));
            };
        };
        detector->SetOnConnect(record("connect"));
        detector->SetOnDisconnect(record("disconnect"));
    }
};

TEST(OvInternetDetect, StartsWithItsDefaultsAndAnEnabledOneSecondTimer) {
    DetectorFixture f;
    EXPECT_EQ(f.detector->CheckInterval(), 1000);
    EXPECT_FALSE(f.detector->Connected());
    EXPECT_EQ(f.detector->IP(), "127.0.0.1");
    EXPECT_FALSE(f.detector->OnConnect());
    EXPECT_FALSE(f.detector->OnDisconnect());
    ASSERT_EQ(f.timers.created, 1);
    EXPECT_TRUE(f.timers.last->Enabled());
    EXPECT_EQ(f.timers.last->Interval(), 1000);
}

TEST(OvInternetDetect, FirstPollComesOneSecondAfterConstructionThenEverySecond) {
    DetectorFixture f;
    f.link.reports = {std::nullopt};
    f.clock.Advance(999);
    EXPECT_EQ(f.link.calls, 0);
    EXPECT_EQ(f.detector->IP(), "127.0.0.1");
    f.clock.Advance(1);
    EXPECT_EQ(f.link.calls, 1);
    EXPECT_EQ(f.detector->IP(), "");
    f.clock.Advance(3000);
    EXPECT_EQ(f.link.calls, 4);
}

TEST(OvInternetDetect, CheckIntervalIsStoredButDoesNotChangeThePollPeriod) {
    DetectorFixture f;
    f.detector->SetCheckInterval(250);
    f.clock.Advance(2000);
    EXPECT_EQ(f.link.calls, 2);
    EXPECT_EQ(f.detector->CheckInterval(), 250);
    EXPECT_EQ(f.timers.last->Interval(), 1000);
}

TEST(OvInternetDetect, DestroyingTheDetectorStopsItsPolls) {
    DetectorFixture f;
    f.clock.Advance(1000);
    ASSERT_EQ(f.link.calls, 1);
    f.detector.reset();
    EXPECT_EQ(f.clock.TimerCount(), 0);
    f.clock.Advance(5000);
    EXPECT_EQ(f.link.calls, 1);
}

// What the link reports at each poll, and what the detector must publish and fire. A step of
// kWriteDisconnected writes Connected = false from outside instead of polling.
const std::optional<std::string> kWriteDisconnected = std::string("<write Connected=false>");

struct PollCase {
    const char* name;
    std::vector<std::optional<std::string>> steps;
    bool handlersAssigned;
    std::vector<std::string> events;
    std::string ip;
    bool connected;
};

void PrintTo(const PollCase& c, std::ostream* os) {
    *os << c.name;
}

class OvInternetDetectPolls : public ::testing::TestWithParam<PollCase> {};

TEST_P(OvInternetDetectPolls, PublishAndFireAsTheLinkReports) {
    const PollCase& c = GetParam();
    DetectorFixture f;
    if (c.handlersAssigned) {
        f.ListenToEvents();
    }
    for (const auto& step : c.steps) {
        if (step == kWriteDisconnected) {
            f.detector->SetConnected(false);
            continue;
        }
        f.link.reports.push_back(step);
        f.clock.Advance(1000);
    }
    EXPECT_EQ(f.events, c.events);
    EXPECT_EQ(f.detector->IP(), c.ip);
    EXPECT_EQ(f.detector->Connected(), c.connected);
}

const std::string kUp = "connect ip=10.0.0.5 connected=1 from=timer";

INSTANTIATE_TEST_SUITE_P(
    Sequences, OvInternetDetectPolls,
    ::testing::Values(
        PollCase{"NoLinkAtAll", {std::nullopt, std::nullopt}, true, {}, "", false},
        PollCase{"LinkComesUp", {std::nullopt, "10.0.0.5", "10.0.0.5"}, true, {kUp}, "10.0.0.5", true},
        PollCase{"AddressChangesWhileConnected", {"10.0.0.5", "10.0.0.9"}, true, {kUp}, "10.0.0.9", true},
        PollCase{"LinkDrops",
                 {"10.0.0.5", std::nullopt, std::nullopt},
                 true,
                 {kUp, "disconnect ip= connected=0 from=timer"},
                 "",
                 false},
        // Two links, or one whose negotiation gave no address: the source reports nothing or an empty text.
        PollCase{"LinkLosesItsAddress",
                 {"10.0.0.5", std::string()},
                 true,
                 {kUp, "disconnect ip= connected=0 from=timer"},
                 "",
                 false},
        PollCase{"LoopbackFromTheLink", {"127.0.0.1"}, true, {}, "127.0.0.1", false},
        PollCase{"LoopbackAfterConnected",
                 {"10.0.0.5", "127.0.0.1"},
                 true,
                 {kUp, "disconnect ip=127.0.0.1 connected=0 from=timer"},
                 "127.0.0.1",
                 false},
        PollCase{"SingleSpaceIsNoAddress", {" "}, true, {}, " ", false},
        PollCase{"NoHandlerAssigned", {"10.0.0.5", std::nullopt}, false, {}, "", false},
        PollCase{"ConnectedWrittenFalseFromOutside",
                 {"10.0.0.5", kWriteDisconnected, "10.0.0.5"},
                 true,
                 {kUp, kUp},
                 "10.0.0.5",
                 true}),
    [](const ::testing::TestParamInfo<PollCase>& info) { return std::string(info.param.name); });

// The poll reaches the events through the virtual operations, so a derived detector sees them.
class CountingDetector : public TOvInternetDetect {
public:
    using TOvInternetDetect::TOvInternetDetect;
    void DoConnect(platform::TObject* sender) override {
        ++connects;
        TOvInternetDetect::DoConnect(sender);
    }
    void DoDisconnect(platform::TObject* sender) override {
        ++disconnects;
        TOvInternetDetect::DoDisconnect(sender);
    }
    int connects = 0;
    int disconnects = 0;
};

TEST(OvInternetDetect, PollGoesThroughTheVirtualEventOperations) {
    test::VirtualTimers clock;
    ScriptedDialupLink link;
    link.reports = {"10.0.0.5", std::nullopt};
    CountingDetector detector(nullptr, clock, link);
    int handlerCalls = 0;
    detector.SetOnConnect([&](platform::TObject*) { ++handlerCalls; });
    clock.Advance(2000);
    EXPECT_EQ(detector.connects, 1);
    EXPECT_EQ(detector.disconnects, 1);
    EXPECT_EQ(handlerCalls, 1);
}

} // namespace
} // namespace quorvik::test
