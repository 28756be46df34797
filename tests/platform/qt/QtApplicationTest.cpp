#include "support/qt/QtTestApplication.h"

#include "platform/ExceptionGuard.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtMainThread.h"
#include "platform/qt/QtMainWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QSystemTrayIcon>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <stdexcept>
#include <thread>

namespace quorvik::test {
namespace {

using namespace qt;

constexpr int kPatienceMs = 5000;

// On the offscreen platform there is no notification area: the window must always stay reachable
// through an ordinary minimised state.
class QtApplicationTest : public ::testing::Test {
protected:
    platform::ExceptionGuard guard;
    QtMainWindow window{guard};
    QtApplication application{window, guard};
};

TEST_F(QtApplicationTest, TitleIsTheWindowCaptionAndLeavesOtherTitlesAlone) {
    application.SetTitle("Quorvik");
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvik"));
    // A display name would be appended to the title of every box on X11.
    EXPECT_NE(QGuiApplication::applicationDisplayName(), QStringLiteral("Quorvik"));
}

TEST_F(QtApplicationTest, WithoutANotificationAreaMinimizeKeepsTheWindowReachable) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    window.show();
    application.Minimize();
    EXPECT_TRUE(window.isMinimized());
    EXPECT_TRUE(window.isVisible()) << "with no notification area, hiding would lose the window";
    application.HideTaskbarEntry();
    QTest::qWait(20); // a pass of the event loop for a deferred hide, if one were wrongly queued
    EXPECT_TRUE(window.isVisible());

    application.Restore();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(QtApplicationTest, MinimizeBeforeTheFirstShowTakesTheWindowOutOfSightOnceShown) {
    // As at start when the connection question activates the application before the window shows.
    application.Minimize();
    EXPECT_FALSE(window.isVisible()) << "Minimize never brings a window up";
    window.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isMinimized(); }, kPatienceMs));
    application.Restore();
    EXPECT_FALSE(window.isMinimized());
}

TEST_F(QtApplicationTest, MinimizeLeavesAWindowThatIsOutOfSightAlone) {
    window.show();
    window.hide();
    application.Minimize();
    QTest::qWait(20);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    application.Restore();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
}

TEST_F(QtApplicationTest, ShowingTheWindowActivatesTheApplication) {
    int activations = 0;
    application.SetOnActivate([&] { ++activations; });
    window.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return activations > 0; }, kPatienceMs));
}

TEST_F(QtApplicationTest, IdleRunsWhenTheQueueRunsEmptyAndItsErrorsStopAtTheGuard) {
    int idles = 0;
    application.SetOnIdle([&] {
        ++idles;
        throw std::runtime_error("escaped the handler");
    });
    // An event loop that waits, as the program's own does; the test helpers' waits never block.
    QEventLoop loop;
    QTimer::singleShot(20, &loop, [] {});
    QTimer::singleShot(60, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GE(idles, 2);
}

TEST_F(QtApplicationTest, ClosingTheMainWindowEndsTheEventLoop) {
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
    window.show();
    QTimer::singleShot(0, &window, [this] { window.close(); });
    QTimer::singleShot(kPatienceMs, [] { QCoreApplication::exit(1); }); // in case it never ends
    EXPECT_EQ(QApplication::exec(), 0);
}

TEST_F(QtApplicationTest, ProcessMessagesRunsWhatIsQueued) {
    bool ran = false;
    QTimer::singleShot(0, &window, [&] { ran = true; });
    application.ProcessMessages();
    EXPECT_TRUE(ran);
}

TEST(MainThreadTest, WorkPostedFromAnotherThreadRunsOnTheUserInterfaceThread) {
    platform::ExceptionGuard guard;
    int errors = 0;
    guard.SetSink([&](std::exception_ptr) { ++errors; });
    QtMainThread mainThread(guard);
    QThread* ranOn = nullptr;
    std::thread worker([&] {
        mainThread.Post([&] { ranOn = QThread::currentThread(); });
        mainThread.Post([] { throw std::runtime_error("escaped the work"); });
    });
    worker.join();
    EXPECT_EQ(ranOn, nullptr) << "posted work waits for the event loop";
    EXPECT_TRUE(QTest::qWaitFor([&] { return errors == 1; }, kPatienceMs));
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
}

} // namespace
} // namespace quorvik::test
