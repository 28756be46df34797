#include "update/UpdateRetries.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace quorvik::test {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

class ManualSteadyClock : public platform::ISteadyClock {
public:
    milliseconds Now() const override { return now; }
    milliseconds now{1000};
};

struct RowCase {
    const char* name;
    RetryRule rule;
    std::vector<milliseconds> waits;
    friend void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }
};

class UpdateRetriesRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(UpdateRetriesRow, EachFailureForTheSameAddressWaitsTwiceAsLongUpToItsLongest) {
    ManualSteadyClock clock;
    UpdateRetries retries(clock);
    EXPECT_TRUE(retries.DueAgain("alpha")) << "never tried in this run";
    for (const milliseconds wait : GetParam().waits) {
        retries.Started("alpha", "10.0.0.7");
        clock.now += 20s; // the attempt's own time: the wait counts from its end
        EXPECT_EQ(retries.Failed("alpha", GetParam().rule), wait);
        EXPECT_EQ(retries.NextDue(), clock.now + wait);
        clock.now += wait - 1ms;
        EXPECT_FALSE(retries.DueAgain("alpha")) << wait.count();
        clock.now += 1ms;
        EXPECT_TRUE(retries.DueAgain("alpha")) << wait.count();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, UpdateRetriesRow,
    ::testing::Values(RowCase{"Unreached", RetryRule::Unreached, {1min, 2min, 4min, 8min, 16min, 30min, 30min}},
                      RowCase{"Answered", RetryRule::Answered, {30min, 60min, 120min, 240min, 240min}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateRetries, ANewAddressOrAnotherRuleStartsTheRowAfresh) {
    ManualSteadyClock clock;
    UpdateRetries retries(clock);
    retries.Started("alpha", "10.0.0.7");
    retries.Failed("alpha", RetryRule::Answered);
    retries.Started("alpha", "10.0.0.7");
    EXPECT_EQ(retries.Failed("alpha", RetryRule::Answered), 60min);
    retries.Started("alpha", "10.0.0.7");
    EXPECT_EQ(retries.Failed("alpha", RetryRule::Unreached), 1min) << "another rule";
    retries.Started("alpha", "10.0.0.7");
    EXPECT_EQ(retries.Failed("alpha", RetryRule::Unreached), 2min);
    retries.Started("alpha", "10.0.0.8");
    EXPECT_EQ(retries.Failed("alpha", RetryRule::Unreached), 1min) << "another address";
    retries.Started("beta", "10.0.0.8");
    EXPECT_EQ(retries.Failed("beta", RetryRule::Unreached), 1min) << "each host its own row";
}

TEST(UpdateRetries, AnAttemptThatEndsWithoutTellingWaitsAsForAnAnswer) {
    ManualSteadyClock clock;
    UpdateRetries retries(clock);
    retries.Started("alpha", "10.0.0.7");
    retries.Failed("alpha", RetryRule::Unreached);
    clock.now += 1min;
    retries.Started("alpha", "10.0.0.7");
    EXPECT_FALSE(retries.DueAgain("alpha"));
    EXPECT_EQ(retries.NextDue(), clock.now + 30min);
}

TEST(UpdateRetries, AWaitTheServiceAsksForIsKeptWithinOneMinuteAndFourHours) {
    ManualSteadyClock clock;
    UpdateRetries retries(clock);
    for (const auto& [asked, wait] : std::vector<std::pair<milliseconds, milliseconds>>{
             {0s, 1min}, {59s, 1min}, {90s, 90s}, {4h, 4h}, {4h + 1s, 4h}, {24h * 365, 4h}}) {
        retries.Started("alpha", "10.0.0.7");
        EXPECT_EQ(retries.AskedToWait("alpha", asked), wait) << asked.count();
        EXPECT_EQ(retries.NextDue(), clock.now + wait);
    }
    // The next answer without such a wish starts its own row again.
    retries.Started("alpha", "10.0.0.7");
    EXPECT_EQ(retries.Failed("alpha", RetryRule::Answered), 30min);
}

TEST(UpdateRetries, ARestingHostIsNotDueForItsAddressAndAnOutcomeThatSettlesForgets) {
    ManualSteadyClock clock;
    UpdateRetries retries(clock);
    retries.Started("alpha", "");
    retries.Rest("alpha", "");
    clock.now += 24h;
    EXPECT_FALSE(retries.DueAgain("alpha"));
    EXPECT_EQ(retries.NextDue(), std::nullopt) << "no wait to come";

    retries.Started("beta", "10.0.0.7");
    retries.Failed("beta", RetryRule::Answered);
    clock.now += 30min;
    EXPECT_TRUE(retries.DueAgain("beta"));
    EXPECT_EQ(retries.NextDue(), std::nullopt) << "an ended wait makes no host due later";
    retries.Forget("alpha");
    EXPECT_TRUE(retries.DueAgain("alpha"));
}

} // namespace
} // namespace quorvik::test
