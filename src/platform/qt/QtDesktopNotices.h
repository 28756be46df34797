#pragma once

#include <QDBusConnection>
#include <QString>
#include <QSystemTrayIcon>

namespace quorvik::qt {

// A desktop notification: through the desktop's notification service on the session bus while
// that service has an owner, since a tray icon's own message reaches it only from a
// StatusNotifierItem tray; else the tray icon's own message.
class QtDesktopNotices {
public:
    static constexpr const char* kService = "org.freedesktop.Notifications";

    // The session bus unless a test gives a bus of its own.
    explicit QtDesktopNotices(QDBusConnection bus = QDBusConnection::sessionBus()) : bus_(std::move(bus)) {}

    // Returns whether the notification service was told; `fallback` shows it otherwise.
    bool Show(const QString& summary, const QString& body, bool warning, QSystemTrayIcon* fallback);

private:
    bool ServiceHasOwner() const;

    QDBusConnection bus_;
};

} // namespace quorvik::qt
