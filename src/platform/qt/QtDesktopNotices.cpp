#include "platform/qt/QtDesktopNotices.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace quorvik::qt {

namespace {

constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr int kShownFor = 10000; // milliseconds, as the Windows balloon asks
// The service's urgency hint: normal for a recovery, critical would stay until dismissed.
constexpr unsigned char kNormalUrgency = 1;

} // namespace

bool QtDesktopNotices::ServiceHasOwner() const {
    const QDBusConnectionInterface* names = bus_.isConnected() ? bus_.interface() : nullptr;
    return names && names->isServiceRegistered(QString::fromLatin1(kService)).value();
}

bool QtDesktopNotices::Show(const QString& summary, const QString& body, bool warning, QSystemTrayIcon* fallback) {
    if (ServiceHasOwner()) {
        QDBusMessage notify = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                             QString::fromLatin1(kService), QStringLiteral("Notify"));
        QVariantMap hints;
        hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("quorvik"));
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue(kNormalUrgency));
        notify << QStringLiteral("Quorvik") << 0u << QStringLiteral("quorvik") << summary << body << QStringList()
               << hints << kShownFor;
        // Not waited for: the service's answer (the notification's number) is of no use here, and
        // a service that hangs must not hang the window.
        if (bus_.send(notify)) {
            return true;
        }
    }
    if (fallback) {
        fallback->showMessage(summary, body, warning ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information,
                              kShownFor);
    }
    return false;
}

} // namespace quorvik::qt
