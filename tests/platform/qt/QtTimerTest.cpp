#include "support/qt/QtTestApplication.h"

#include "platform/ExceptionGuard.h"
#include "platform/qt/QtTimerFactory.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <stdexcept>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

using namespace qt;

constexpr int kPatienceMs = 5000;

class QtTimerTest : public ::testing::Test {
protected:
    platform::ExceptionGuard guard;
    QtTimerFactory factory{guard};
};

TEST_F(QtTimerTest, NewTimerRunsAtOneSecond) {
    const auto timer = factory.CreateTimer();
    EXPECT_EQ(timer->Interval(), 1000);
    EXPECT_TRUE(timer->Enabled());
}

TEST_F(QtTimerTest, TicksRepeatAndAFailingTickDoesNotStopThem) {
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
    EXPECT_EQ(errors, ticks);
}

TEST_F(QtTimerTest, DisabledOrZeroIntervalTimersNeverTick) {
    const auto disabled = factory.CreateTimer();
    const auto zero = factory.CreateTimer();
    const auto witness = factory.CreateTimer();
    int stray = 0;
    int witnessTicks = 0;
    disabled->SetInterval(5);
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

TEST_F(QtTimerTest, OneSecondTimersTickInOneWakeUpInTheOrderTheyWereMadeAndNeverEarly) {
    QElapsedTimer clock;
    clock.start();
    struct Tick {
        char timer;
        qint64 at;
        int wakeUp; // the event loop's passes since the first tick began, as counted by zero timers
    };
    std::vector<Tick> ticks;
    int passes = 0;
    const auto record = [&](char timer) {
        ticks.push_back({timer, clock.elapsed(), passes});
        QTimer::singleShot(0, [&] { ++passes; });
    };
    const auto first = factory.CreateTimer();
    const auto late = factory.CreateTimer();
    const auto second = factory.CreateTimer();
    late->SetEnabled(false);
    first->SetOnTimer([&] { record('a'); });
    late->SetOnTimer([&] { record('b'); });
    second->SetOnTimer([&] { record('c'); });
    QTest::qWait(300);
    const qint64 enabledAt = clock.elapsed();
    late->SetEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks.size() >= 5; }, kPatienceMs));

    ASSERT_GE(ticks.size(), 5u);
    std::string order;
    for (const Tick& tick : ticks) {
        order += tick.timer;
    }
    EXPECT_EQ(order.substr(0, 5), "acabc") << "the late one waits for the beat a full second after it was enabled";
    EXPECT_EQ(ticks[0].wakeUp, ticks[1].wakeUp) << "no pass of the event loop between timers of one beat";
    EXPECT_EQ(ticks[2].wakeUp, ticks[4].wakeUp);
    EXPECT_NE(ticks[1].wakeUp, ticks[2].wakeUp);
    // Never early: a timer may come late, never before its interval.
    EXPECT_GE(ticks[0].at, 1000 - 5);
    EXPECT_GE(ticks[3].at - enabledAt, 1000 - 60);
}

TEST_F(QtTimerTest, ABeatThatCameLateDoesNotCostTheNextTick) {
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> ticks;
    const auto timer = factory.CreateTimer();
    timer->SetOnTimer([&] { ticks.push_back(clock.elapsed()); });
    // The event loop is held up over the first beat's moment, so that the beat comes late; the
    // next one comes on time, less than a second after it.
    QTimer::singleShot(900, Qt::PreciseTimer, [] { QThread::msleep(250); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks.size() >= 3; }, 3800));
    ASSERT_GE(ticks.size(), 1u);
    EXPECT_GE(ticks[0], 1100) << "the first beat came late";
}

} // namespace
} // namespace quorvik::test
