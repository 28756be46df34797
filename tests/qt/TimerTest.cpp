/*
 * Runs the factory's timers on a live Qt event loop and checks their defaults, their repetition
 * and the states in which they must stay silent. Ticks arrive while QTest::qWaitFor processes
 * events, so each test sets up its timers first and then waits on a counter. What a handler throws
 * ends up in the sink set on the shared guard.
 */
#include "QtTestApplication.h"

#include "platform/qt/ExceptionGuard.h"
#include "platform/qt/QtTimerFactory.h"

#include <gtest/gtest.h>

#include <QTest>

#include <stdexcept>

namespace quorvik::qt {
namespace {

// An upper bound only: a wait returns as soon as its condition holds.
constexpr int kPatienceMs = 5000;

class TimerTest : public ::testing::Test {
protected:
    ExceptionGuard guard;
    QtTimerFactory factory{guard};
};

TEST_F(TimerTest, NewTimerRunsAtOneSecond) {
    const auto timer = factory.CreateTimer();
    EXPECT_EQ(timer->Interval(), 1000);
    EXPECT_TRUE(timer->Enabled());
}

TEST_F(TimerTest, TicksRepeatAndAFailingTickDoesNotStopThem) {
    const auto timer = factory.CreateTimer();
    int ticks = 0;
    int errors = 0;
    guard.SetSink([&](std::exception_ptr) { ++errors; });
    timer->SetOnTimer([&] {
        ++ticks;
        throw std::runtime_error("escaped the handler");
    });
    timer->SetInterval(5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, kPatienceMs));
    // Equal counts mean that each tick, also one beyond the third, reached the sink exactly once.
    EXPECT_EQ(errors, ticks);
}

TEST_F(TimerTest, DisabledOrZeroIntervalTimersNeverTick) {
    const auto disabled = factory.CreateTimer();
    const auto zero = factory.CreateTimer();
    const auto witness = factory.CreateTimer();
    int stray = 0;
    int witnessTicks = 0;
    disabled->SetInterval(5);
    // Here the handler is set after disabling, so setting a handler must not start a disabled
    // timer.
    disabled->SetEnabled(false);
    disabled->SetOnTimer([&] { ++stray; });
    zero->SetInterval(0);
    zero->SetOnTimer([&] { ++stray; });
    witness->SetInterval(5);
    witness->SetOnTimer([&] { ++witnessTicks; });
    // Long enough for the witness to tick several times, which the other two would have as well.
    EXPECT_TRUE(QTest::qWaitFor([&] { return witnessTicks >= 5; }, kPatienceMs));
    EXPECT_EQ(stray, 0);
    EXPECT_TRUE(zero->Enabled());

    disabled->SetEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return stray > 0; }, kPatienceMs)) << "enabling starts it again";
}

} // namespace
} // namespace quorvik::qt
