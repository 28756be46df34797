#include "platform/qt/QtApplication.h"

#include "platform/qt/QtUtf8.h"
#include "platform/qt/QtX11SkipTaskbar.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace quorvik::qt {

QtApplication::QtApplication(QWidget& mainWindow, platform::ExceptionGuard& guard)
    : GuardedApplication(guard), window_(mainWindow), guard_(guard),
      skipTaskbar_(QtX11SkipTaskbar::Create(mainWindow)) {
    // Only closing the main window ends the program; a box closed while the window sits in the
    // notification area must not.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    window_.installEventFilter(this);

    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            guard_.Run(onActivate_);
        }
    });
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { guard_.Run(onIdle_); });
    }
}

QtApplication::~QtApplication() {
    window_.removeEventFilter(this);
}

void QtApplication::SetTitle(const std::string& title) {
    // The main window's caption is what the desktop shows for the application. Qt's application
    // display name is left unset on purpose: on X11 Qt appends it to every other window's title,
    // so "Choose Connection Type" would read "Choose Connection Type — Quorvik" and come out cut
    // short in a narrow box.
    window_.setWindowTitle(FromUtf8(title));
}

bool QtApplication::OutOfSight() const {
    return !window_.isVisible() || window_.isMinimized();
}

void QtApplication::Minimize() {
    if (!shownBefore_) {
        // The application can be minimised before its window first shows (the connection question
        // at start activates it): the window then goes out of sight as soon as it is shown.
        minimizeOnFirstShow_ = true;
        return;
    }
    if (OutOfSight()) {
        return;
    }
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        window_.hide();
    } else {
        window_.showMinimized();
    }
}

void QtApplication::Restore() {
    minimizeOnFirstShow_ = false;
    if (OutOfSight()) {
        window_.showNormal();
    }
}

void QtApplication::BringToFront() {
    window_.raise();
    window_.activateWindow();
}

void QtApplication::HideTaskbarEntry() {
    if (!skipTaskbar_ || skipTaskbarSettled_) {
        return;
    }
    skipTaskbarSettled_ = true;
    // Without a notification area the taskbar entry is the only way back to the window.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return;
    }
    skipTaskbarWanted_ = true;
    if (window_.isVisible()) {
        skipTaskbar_->AskWindowManager();
    }
}

void QtApplication::ProcessMessages() {
    QCoreApplication::processEvents();
}

bool QtApplication::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        switch (event->type()) {
        case QEvent::Show:
            OnShow();
            break;
        case QEvent::Hide:
            skipTaskbarSettled_ = false;
            break;
        case QEvent::WindowStateChange:
            OnWindowStateChange();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void QtApplication::OnShow() {
    if (!shownBefore_) {
        shownBefore_ = true;
        // Once the window is up: a minimise asked for before it showed takes it out of sight now.
        // Otherwise it asks for the focus, since without a window manager nothing gives a new
        // window the focus, the application would never be activated and the window would never
        // go to the notification area at start; where a window manager does it anyway, asking is
        // harmless.
        QTimer::singleShot(0, &window_, [this] {
            if (minimizeOnFirstShow_) {
                minimizeOnFirstShow_ = false;
                Minimize();
            } else if (window_.isVisible() && QGuiApplication::applicationState() != Qt::ApplicationActive) {
                window_.activateWindow();
            }
        });
    }
    // The show event comes before the window is mapped: the last moment to set its state
    // ourselves rather than through the window manager.
    skipTaskbarSettled_ = false;
    if (skipTaskbar_ && skipTaskbarWanted_ && QSystemTrayIcon::isSystemTrayAvailable()) {
        skipTaskbar_->AddBeforeMap();
        skipTaskbarSettled_ = true;
    }
}

void QtApplication::OnWindowStateChange() {
    // The user's minimise button takes the window out of sight as Minimize does. Hiding from
    // inside the state change would fight the window system's own handling of it, so it waits
    // for the next pass of the event loop.
    if (window_.isMinimized() && QSystemTrayIcon::isSystemTrayAvailable()) {
        QTimer::singleShot(0, this, [this] {
            if (window_.isMinimized()) {
                window_.hide();
            }
        });
    }
}

} // namespace quorvik::qt
