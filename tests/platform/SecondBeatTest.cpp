// The one-second beat that a backend's one-second timers share, on a clock of the test's own.

#include "platform/SecondBeat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using quorvik::platform::SecondBeat;

class SecondBeatTest : public ::testing::Test {
protected:
    SecondBeat beat{[this] { return nowMs; }, [this](bool run) { systemTimerRuns = run; }};
    std::int64_t nowMs = 10'000;
    bool systemTimerRuns = false;
    std::string ticks;

    void Member(const char* name) {
        beat.Join(name, [this, name] { ticks += name; });
    }
    void BeatAt(std::int64_t ms) {
        nowMs = ms;
        beat.Beat();
        ticks += '|';
    }
};

TEST_F(SecondBeatTest, MembersTickTogetherInJoiningOrderNeverEarly) {
    const char* a = "a";
    const char* b = "b";
    const char* c = "c";
    Member(a);
    Member(b);
    Member(c);
    beat.Schedule(c, true); // starts the system's timer: beats at 11,000, 12,000, ...
    EXPECT_TRUE(systemTimerRuns);
    nowMs = 10'020;
    beat.Schedule(a, true); // within the slack of the first beat: ticks with c
    nowMs = 10'600;
    beat.Schedule(b, true); // 0.4 s before the next beat: waits for the one after
    BeatAt(11'000);
    BeatAt(12'000);
    BeatAt(13'010);
    EXPECT_EQ(ticks, "ac|abc|abc|");
}

TEST_F(SecondBeatTest, SystemTimerStopsWhenNoMemberRunsAndLeavingDuringABeatIsSafe) {
    const char* a = "a";
    const char* b = "b";
    beat.Join(a, [&] {
        ticks += 'a';
        beat.Leave(b); // a tick that destroys another timer
    });
    Member(b);
    beat.Schedule(a, true);
    beat.Schedule(b, true);
    BeatAt(11'000);
    EXPECT_EQ(ticks, "a|");
    EXPECT_TRUE(systemTimerRuns);
    beat.Schedule(a, false);
    EXPECT_FALSE(systemTimerRuns);
    BeatAt(12'000);
    EXPECT_EQ(ticks, "a||");
}

} // namespace
