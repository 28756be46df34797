#include "update/UpdateRetries.h"

#include <gtest/gtest.h>

namespace quorvik::test {
namespace {

using namespace std::chrono_literals;

class ManualSteadyClock : public platform::ISteadyClock {
public:
    std::chrono::milliseconds Now() const override { return now; }
    std::chrono::milliseconds now{1000};
};

TEST(UpdateRetries, EachAttemptForTheSameAddressWaitsTwiceAsLongUpToFourHours) {
    ManualSteadyClock clock;
    UpdateRetries retries(clock);
    EXPECT_TRUE(retries.DueAgain("alpha")) << "never tried in this run";
    for (const auto wait : {30min, 60min, 120min, 240min, 240min, 240min}) {
        retries.Started("alpha", "10.0.0.7");
        EXPECT_EQ(retries.NextDue(), clock.now + wait);
        clock.now += wait - 1ms;
        EXPECT_FALSE(retries.DueAgain("alpha")) << wait.count();
        clock.now += 1ms;
        EXPECT_TRUE(retries.DueAgain("alpha")) << wait.count();
    }
}

TEST(UpdateRetries, ANewAddressStartsAgainAtThirtyMinutesAndAnOutcomeThatSettlesForgets) {
    ManualSteadyClock clock;
    UpdateRetries retries(clock);
    retries.Started("alpha", "10.0.0.7");
    retries.Started("alpha", "10.0.0.7");
    retries.Started("beta", "10.0.0.7");
    retries.Started("alpha", "10.0.0.8");
    EXPECT_EQ(retries.NextDue(), clock.now + 30min);
    clock.now += 30min;
    EXPECT_TRUE(retries.DueAgain("alpha"));
    EXPECT_EQ(retries.NextDue(), std::nullopt) << "an ended wait makes no host due later";
    retries.Forget("alpha");
    retries.Forget("beta");
    EXPECT_EQ(retries.NextDue(), std::nullopt);
}

} // namespace
} // namespace quorvik::test
