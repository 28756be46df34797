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
    return {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
}

std::vector<std::int32_t> CallbackSequenceFor(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return {WM_LBUTTONDOWN, WM_LBUTTONUP};
    case QSystemTrayIcon::DoubleClick:
        return {WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    case QSystemTrayIcon::Context:
        return {WM_RBUTTONDOWN, WM_RBUTTONUP};
    case QSystemTrayIcon::MiddleClick:
        return {WM_MBUTTONDOWN, WM_MBUTTONUP};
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
