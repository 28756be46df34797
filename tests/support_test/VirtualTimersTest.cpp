/*
 * Checks the hand-driven clock: the order of firing, an Advance() from inside a callback, and
 * disabling.
 */
#include "support/VirtualTimers.h"

#include <gtest/gtest.h>

namespace quorvik::test {
namespace {

TEST(VirtualTimers, FiresTimersInTimeOrderAndAllowsNestedAdvance) {
    VirtualTimers clock;
    std::vector<std::string> events;
    auto slow = clock.CreateTimer();
    auto fast = clock.CreateTimer();
    slow->SetInterval(1000);
    fast->SetInterval(400);
    slow->SetOnTimer([&] {
        events.push_back("slow@" + std::to_string(clock.NowMs()));
        // The nested call runs from 1000 to 1500 and fires fast@1200 itself; the outer one then
        // goes on to 2000, not 2500. The condition keeps slow@2000 from advancing again.
        if (clock.NowMs() == 1000) {
            clock.Advance(500); // a modal box that stays open half a second
        }
    });
    fast->SetOnTimer([&] { events.push_back("fast@" + std::to_string(clock.NowMs())); });

    clock.Advance(2000);

    EXPECT_EQ(events, (std::vector<std::string>{"fast@400", "fast@800", "slow@1000", "fast@1200", "fast@1600",
                                                "slow@2000", "fast@2000"}));
    EXPECT_EQ(clock.NowMs(), 2000);
}

TEST(VirtualTimers, DisabledTimerDoesNotFireAndEnablingRestartsTheCount) {
    VirtualTimers clock;
    int ticks = 0;
    auto timer = clock.CreateTimer();
    timer->SetOnTimer([&] { ++ticks; });
    timer->SetEnabled(false);
    clock.Advance(5000);
    EXPECT_EQ(ticks, 0);
    timer->SetEnabled(true);
    // No interval was set, so this relies on a default of 1000 ms, counted from enabling: 999 is
    // one short.
    clock.Advance(999);
    EXPECT_EQ(ticks, 0);
    clock.Advance(1);
    EXPECT_EQ(ticks, 1);
}

} // namespace
} // namespace quorvik::test
