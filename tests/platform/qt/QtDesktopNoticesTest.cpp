// The desktop notification on a session bus of the test's own, with a stand-in for the desktop's
// notification service that records each Notify call as the service would get it.
#include "support/qt/QtTestApplication.h"

#include "platform/qt/QtDesktopNotices.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>

#include <vector>

namespace quorvik::test {
namespace {

using namespace qt;

constexpr const char* kPath = "/org/freedesktop/Notifications";

// Answers Notify with a number and keeps the call's arguments.
class NotificationServiceStandIn : public QDBusVirtualObject {
public:
    // The empty answer gives callers no description of the object. Calls still arrive in
    // handleMessage, which goes by the member name alone.
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Returning false leaves the message unhandled, so Qt answers the caller with an error and
        // nothing is recorded.
        if (message.member() != QStringLiteral("Notify")) {
            return false;
        }
        calls.push_back(message.arguments());
        // The number is the count after the push: the first call is answered with 1, the second
        // with 2, and 0 is never given.
        connection.send(message.createReply(QVariant::fromValue(static_cast<uint>(calls.size()))));
        return true;
    }

    std::vector<QVariantList> calls;
};

class QtDesktopNoticesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
            GTEST_SKIP() << "dbus-daemon is not installed (Debian's dbus)";
        }
        // Descriptor 1 is the standard output, which QProcess reads through a pipe. Without
        // forking, the process that TearDown kills is the daemon itself.
        daemon_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(daemon_.waitForStarted(5000));
        QDeadlineTimer deadline(10000);
        // One read may bring only part of the line, so the loop waits for a whole one, in steps of
        // 100 ms and for 10 s at most.
        while (!daemon_.canReadLine() && !deadline.hasExpired()) {
            daemon_.waitForReadyRead(100);
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        ASSERT_FALSE(address_.isEmpty()) << "the bus daemon told no address";
        standIn_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, "stand-in"));
        ASSERT_TRUE(standIn_->isConnected());
        ASSERT_TRUE(standIn_->registerVirtualObject(kPath, &service_));
    }
    // GoogleTest calls this even after SetUp skipped or failed, when standIn_ may still be null.
    void TearDown() override {
        if (standIn_) {
            standIn_->unregisterObject(kPath);
            QDBusConnection::disconnectFromBus("stand-in");
        }
        QDBusConnection::disconnectFromBus("program");
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    QDBusConnection ProgramsBus() const { return QDBusConnection::connectToBus(address_, "program"); }
    // Runs the event loop until the stand-in has `count` calls, for 10 s at most.
    void WaitForCalls(std::size_t count) {
        QDeadlineTimer deadline(10000);
        while (service_.calls.size() < count && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
    }

    QProcess daemon_;
    QString address_;
    std::unique_ptr<QDBusConnection> standIn_;
    NotificationServiceStandIn service_;
};

TEST_F(QtDesktopNoticesTest, TheServiceGetsNotifyWhileItHasAnOwnerAndTheTrayShowsItOtherwise) {
    QtDesktopNotices notices(ProgramsBus());
    EXPECT_FALSE(notices.Show("\"alpha\" was refused", "Invalid Password", true, nullptr))
        << "no owner of the name yet: the tray's own message";

    // The object has been on the bus since SetUp. Owning the name is the one thing that changes
    // between the refused Show and the accepted ones.
    ASSERT_TRUE(standIn_->registerService(QtDesktopNotices::kService));
    for (const QString summary : {QStringLiteral("\"alpha\" was refused"), QStringLiteral("\"alpha\" is up to date")}) {
        const std::size_t before = service_.calls.size();
        EXPECT_TRUE(notices.Show(summary, "Invalid Password", true, nullptr));
        WaitForCalls(before + 1);
        ASSERT_EQ(service_.calls.size(), before + 1);
        const QVariantList& call = service_.calls.back();
        // Notify takes name, replaced id, icon, summary, body, actions, hints and timeout. The
        // size is asserted first because the lines below index up to 7, the timeout in
        // milliseconds.
        ASSERT_EQ(call.size(), 8);
        EXPECT_EQ(call[0].toString(), "Quorvik") << "the application's name";
        EXPECT_EQ(call[1].toUInt(), 0u) << "a new notification, replacing none";
        EXPECT_EQ(call[2].toString(), "quorvik") << "the icon";
        EXPECT_EQ(call[3].toString(), summary);
        EXPECT_EQ(call[4].toString(), "Invalid Password");
        EXPECT_TRUE(call[5].toStringList().isEmpty()) << "no actions";
        EXPECT_EQ(call[7].toInt(), 10000);
    }

    // The same notices object has to see the owner go, so an answer remembered from the earlier
    // calls would fail here. The count staying at 2 shows that neither refused Show sent anything.
    ASSERT_TRUE(standIn_->unregisterService(QtDesktopNotices::kService));
    EXPECT_FALSE(notices.Show("\"alpha\" was refused", "Invalid Password", true, nullptr)) << "the owner has gone";
    EXPECT_EQ(service_.calls.size(), 2u);
}

TEST_F(QtDesktopNoticesTest, WithoutASessionBusTheTrayShowsIt) {
    // This address gives a connection that is not open, so Show has to report false instead of
    // waiting for a service.
    QtDesktopNotices notices(QDBusConnection::connectToBus(QStringLiteral("disabled:"), "none"));
    EXPECT_FALSE(notices.Show("summary", "body", false, nullptr));
    QDBusConnection::disconnectFromBus("none");
}

} // namespace
} // namespace quorvik::test
