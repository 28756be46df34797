/*
 * Runs the Qt application and its main window against a live X server and checks how activation,
 * idle moments and minimising move the window into the notification area and back. The fixture
 * builds the window first and the application on top of it, both sharing one exception guard.
 * Tests set their activation and idle handlers before the window is shown, then let the event loop
 * turn, because the effects arrive as events. The taskbar hint is read through a separate X client
 * rather than from Qt's own idea of the window.
 */
#include "ModalDriver.h"
#include "support/desktop/X11Session.h"

#include "platform/ExceptionGuard.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtMainWindow.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace quorvik::test {
namespace {

using namespace qt;

// An upper limit only: the waits end as soon as their condition holds, so a long value costs time
// only when a test fails.
constexpr int kPatienceMs = 5000;

// Under a real X server with a notification area and no window manager, as at a bare start.
class QtX11ApplicationTest : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, which matters because window and application
    // are then still null.
    void SetUp() override {
        if (!test::X11Available()) {
            GTEST_SKIP() << test::X11Why();
        }
        window = std::make_unique<QtMainWindow>(guard);
        application = std::make_unique<QtApplication>(*window, guard);
    }

    // The window's _NET_WM_STATE as another X client sees it.
    QString WindowStateSeenByXprop() {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("_NET_WM_STATE")});
        if (!xprop.waitForFinished(kPatienceMs)) {
            // This text lacks the property the test searches for, so a failed run of xprop fails
            // the check and shows up in its message.
            return QStringLiteral("xprop did not run");
        }
        return QString::fromLocal8Bit(xprop.readAllStandardOutput());
    }

    // Lets the event loop wait once, as it does between events, so the idle moment comes.
    void RunEventLoopBriefly() {
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // The order of these three matters. Members are destroyed in reverse, so the application goes
    // before the window it refers to, and both before the guard.
    platform::ExceptionGuard guard;
    std::unique_ptr<QtMainWindow> window;
    std::unique_ptr<QtApplication> application;
};

TEST_F(QtX11ApplicationTest, ShowingTheWindowActivatesTheApplication) {
    int activations = 0;
    application->SetOnActivate([&] { ++activations; });
    window->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return activations > 0; }, kPatienceMs))
        << "without an activation the window would never go to the notification area at start";
}

TEST_F(QtX11ApplicationTest, StartUpGoesToTheTrayAndComesBackWithoutATaskbarEntry) {
    bool minimizedOnActivation = false;
    application->SetOnActivate([&] {
        // Minimises on the first activation only. Otherwise an activation after Restore would send
        // the window straight back, and the rounds below could not see it visible.
        if (!minimizedOnActivation) {
            minimizedOnActivation = true;
            application->Minimize();
        }
    });
    // Stays set for the whole test, so the taskbar entry is taken away again at the idle moment
    // after each Restore.
    application->SetOnIdle([&] { application->HideTaskbarEntry(); });
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return minimizedOnActivation; }, kPatienceMs));
    EXPECT_FALSE(window->isVisible()) << "with a notification area the window hides";
    RunEventLoopBriefly();

    // Two rounds, since the hint has to be in place after a second hide and show too, not just the
    // first.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        application->Restore();
        EXPECT_TRUE(window->isVisible());
        RunEventLoopBriefly();
        EXPECT_TRUE(WindowStateSeenByXprop().contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")))
            << WindowStateSeenByXprop().toStdString();
        application->Minimize();
        EXPECT_FALSE(window->isVisible());
        RunEventLoopBriefly();
    }
}

TEST_F(QtX11ApplicationTest, AnActivationDuringTheConnectionQuestionStillSendsTheWindowToTheTray) {
    bool minimizedOnActivation = false;
    application->SetOnActivate([&] {
        if (!minimizedOnActivation) {
            minimizedOnActivation = true;
            application->Minimize();
        }
    });
    QtDialogs dialogs(window.get());
    // Has to be arranged before Question, which blocks until the box is answered.
    test::WhenModalOpens([](QWidget& modal) {
        modal.activateWindow(); // the user clicks into the box
        (void)QTest::qWaitFor([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }, kPatienceMs);
        // The cast relies on Question opening a QMessageBox. The click closes the box and lets
        // Question return.
        static_cast<QMessageBox&>(modal).button(QMessageBox::No)->click();
    });
    EXPECT_EQ(dialogs.Question("What is your connection type?", "Choose Connection Type"), platform::Answer::No);
    ASSERT_TRUE(minimizedOnActivation) << "the box did not activate the application";

    window->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, kPatienceMs))
        << "the first activation came before the window showed, and must still send it away";
}

TEST_F(QtX11ApplicationTest, TheMinimiseButtonTakesTheWindowToTheTray) {
    window->show();
    RunEventLoopBriefly();
    window->setWindowState(Qt::WindowMinimized); // what the window manager reports for the button
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, kPatienceMs));
    // Restore has two things to undo: the window is hidden and also marked minimised. Showing it
    // alone would leave the minimised state.
    application->Restore();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
}

} // namespace
} // namespace quorvik::test
