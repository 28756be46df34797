// The pace of the extra ticks that change notices ask for, on virtual time.
#include "app/ChangeTickPacer.h"
#include "support/VirtualTimers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quorvik::test {
namespace {

using platform::SystemChanges;

struct Answered {
    std::int64_t atMs;
    SystemChanges changes;
};

class ChangeTickPacerTest : public ::testing::Test {
protected:
    VirtualTimers timers;
    std::vector<Answered> answers;
    ChangeTickPacer pacer{timers, timers, [this](const SystemChanges& changes) {
                              answers.push_back({timers.NowMs(), changes});
                          }};

    void NoticeAt(std::int64_t atMs, const SystemChanges& changes) {
        timers.Advance(atMs - timers.NowMs());
        pacer.Notice(changes);
    }
};

TEST_F(ChangeTickPacerTest, AnswersAtOnceAfterAQuietSecondAndABurstOnceWhenItHasSettled) {
    NoticeAt(0, {.hostFiles = true});
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].atMs, 0);

    // A burst within the second: gathered, and answered a second after its last notice.
    NoticeAt(100, {.interfaces = true});
    NoticeAt(500, {.hostFiles = true});
    NoticeAt(900, {.interfaces = true});
    timers.Advance(1850 - timers.NowMs());
    EXPECT_EQ(answers.size(), 1u);
    timers.Advance(100);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].atMs, 1900);
    EXPECT_TRUE(answers[1].changes.interfaces);
    EXPECT_TRUE(answers[1].changes.hostFiles);

    // Within a second of that answer: waits a second.
    NoticeAt(2500, {.hostFiles = true});
    timers.Advance(2000);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2].atMs, 3500);
    EXPECT_FALSE(answers[2].changes.interfaces);

    // After a quiet second: at once again, and nothing more without notices.
    NoticeAt(5000, {.interfaces = true});
    timers.Advance(10000);
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[3].atMs, 5000);
}

TEST_F(ChangeTickPacerTest, AQuietSecondIsASecondOfTimeAlsoWhenItsTimerTicksLateOnTheSharedBeat) {
    timers.KeepSecondBeat(500);
    NoticeAt(0, {.hostFiles = true});
    // The quiet second's timer ticks only at 1500; a second has passed all the same.
    NoticeAt(1200, {.interfaces = true});
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].atMs, 1200);

    // A burst's answer still waits for a second without notices, however the beat falls.
    NoticeAt(1700, {.hostFiles = true});
    timers.Advance(3000);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_GE(answers[2].atMs, 2700);
    EXPECT_LE(answers[2].atMs, 3700);
}

TEST_F(ChangeTickPacerTest, AnyRunOfNoticesGetsAtMostOneAnswerASecondAndAnAnswerAfterItsLast) {
    // Gaps from 1 ms to 1.5 s in a fixed pseudo-random order, a minute long.
    std::uint32_t seed = 12345;
    std::int64_t at = 0;
    while (at < 60000) {
        seed = seed * 1103515245u + 12345u;
        at += 1 + (seed >> 16) % (seed % 3 == 0 ? 1500 : 40);
        NoticeAt(at, {.interfaces = true});
    }
    const std::int64_t last = timers.NowMs();
    timers.Advance(5000);
    ASSERT_FALSE(answers.empty());
    for (std::size_t i = 1; i < answers.size(); ++i) {
        EXPECT_GE(answers[i].atMs - answers[i - 1].atMs, 1000) << "answer " << i;
    }
    EXPECT_GE(answers.back().atMs, last);
    EXPECT_LE(answers.back().atMs, last + ChangeTickPacer::kQuietMilliseconds);
}

} // namespace
} // namespace quorvik::test
