#include "platform/qt/QtTrayGestures.h"

#include "platform/TrayNotifyIconData.h"

#include <QGuiApplication>

namespace quorvik::qt {

using namespace platform;

std::vector<std::int32_t> QtTrayGestures::CallbacksFor(QSystemTrayIcon::ActivationReason reason,
                                                       ActivationSource source, Clock::time_point now) {
    if (reason != QSystemTrayIcon::Trigger || source != ActivationSource::TrayHost) {
        return CallbackSequenceFor(reason);
    }
    if (lastHostActivate_ && now - *lastHostActivate_ <= doubleClickTime_) {
        // The second half of a double-click: a third activation starts a gesture of its own.
        lastHostActivate_.reset();
        return {};
    }
    lastHostActivate_ = now;
    return {kLeftButtonDown, kLeftButtonUp, kLeftDoubleClick, kLeftButtonUp};
}

std::vector<std::int32_t> CallbackSequenceFor(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return {kLeftButtonDown, kLeftButtonUp};
    case QSystemTrayIcon::DoubleClick:
        return {kLeftDoubleClick, kLeftButtonUp};
    case QSystemTrayIcon::Context:
        return {kRightButtonDown, kRightButtonUp};
    case QSystemTrayIcon::MiddleClick:
        return {kMiddleButtonDown, kMiddleButtonUp};
    case QSystemTrayIcon::Unknown:
        break;
    }
    return {};
}

ActivationSource CurrentActivationSource(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger && QGuiApplication::mouseButtons() == Qt::NoButton) {
        return ActivationSource::TrayHost;
    }
    return ActivationSource::IconWindow;
}

} // namespace quorvik::qt
